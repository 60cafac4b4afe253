/*
 * Runs the simulated adapter behind a pseudo-terminal on a thread of its own. Start() loads the
 * stored state, opens the pty and launches Serve(), which polls the master and a wake pipe, feeds
 * received bytes to the adapter and sends the queued answers, byte by byte where a delay is set.
 * One mutex guards the adapter; the thread holds it except while it sits in poll. Calls that
 * change something take the mutex and then write to the pipe, so that the loop looks again at
 * once.
 */
#include "sim/SimServer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "sim/SimulatedAdapter.h"

namespace k58::sim {
namespace {

using SteadyClock = std::chrono::steady_clock;

// speed_t holds a code, not necessarily the rate itself, hence the table. An unknown code gives 0,
// which equals no speed the options accept.
int BaudOf(speed_t speed) {
  switch (speed) {
    case B1200:
      return 1200;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    case B230400:
      return 230400;
    case B460800:
      return 460800;
    default:
      return 0;
  }
}

// Resetting to -1 makes a repeated close do nothing, so Stop() can follow Vanish() or a failed
// start.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

struct SimServer::Impl {
  explicit Impl(SimConfig config) : adapter(std::move(config)) {}

  // Shared with the serving thread, under mutex.
  mutable std::mutex mutex;
  // Signalled when the thread has served vanishRequested and cleared it.
  std::condition_variable vanished;
  SimulatedAdapter adapter;
  bool stopping = false;
  bool vanishRequested = false;
  std::string lastError;

  // Owned by the serving thread once it runs.
  int master = -1;
  int slaveHold = -1;  // keeps the pty alive while no one else has the slave open
  // The two ends of a pipe whose only use is to end a waiting poll.
  int wakeRead = -1;
  int wakeWrite = -1;
  std::string slavePath;
  std::thread thread;
  std::deque<SimulatedAdapter::Output> outbox;
  std::size_t outboxSent = 0;  // bytes of outbox.front() already written
  // When the next byte of a slow answer is due; unused while the front answer has no delay.
  SteadyClock::time_point nextByteAt{};
  // Moves with every burst, even one at a wrong speed, so noise also prolongs the silence that
  // ends a download.
  SteadyClock::time_point lastReceived{};

  bool OpenPty();
  void Wake() const {
    if (wakeWrite >= 0) {
      const char byte = 1;
      // The pipe does not block. If it is full, a wake-up is already pending, so the result does
      // not matter.
      [[maybe_unused]] ssize_t n = ::write(wakeWrite, &byte, 1);
    }
  }
  void Serve();
  int PollTimeoutMs();
  void ReadMaster();
  void WriteMaster();
  void FinishQuietDownload();
  bool SpeedMatches();
  void AppendTranscript(std::size_t from) const;
  void NoteNoise(std::size_t bytes) const;
};

void SimServer::Impl::NoteNoise(std::size_t bytes) const {
  const std::string& path = adapter.Config().noiseFile;
  termios tio{};
  if (path.empty() || ::tcgetattr(master, &tio) != 0) return;
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << bytes << " bytes at " << BaudOf(::cfgetospeed(&tio)) << " bit/s\n";
}

// The caller passes the line count from before Receive(), so only lines completed by this burst
// are written.
void SimServer::Impl::AppendTranscript(std::size_t from) const {
  const std::string& path = adapter.Config().transcriptFile;
  const auto& lines = adapter.Transcript();
  if (path.empty() || from >= lines.size()) return;
  std::ofstream out(path, std::ios::binary | std::ios::app);
  for (std::size_t i = from; i < lines.size(); ++i) out << lines[i] << '\n';
}

bool SimServer::Impl::OpenPty() {
  // Non-blocking, because the loop reads and writes while holding the mutex; a blocked call would
  // stall every public method.
  master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0) return false;
  char name[128];
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      ::ptsname_r(master, name, sizeof name) != 0) {
    CloseFd(master);
    return false;
  }
  slavePath = name;
  // O_NOCTTY keeps the pty from becoming the controlling terminal of this process.
  slaveHold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slaveHold < 0) {
    CloseFd(master);
    return false;
  }
  // Raw from the start: a cooked slave would echo the adapter's own answers
  // back into the master before the utility opens the line.
  termios tio{};
  if (::tcgetattr(slaveHold, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(slaveHold, TCSANOW, &tio);
  }
  int pipeFds[2];
  // With O_NONBLOCK, the loop that drains the pipe ends when it is empty.
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    CloseFd(slaveHold);
    CloseFd(master);
    return false;
  }
  wakeRead = pipeFds[0];
  wakeWrite = pipeFds[1];
  return true;
}

// The master shows the line settings the utility made on the slave, so the
// adapter hears only what is sent at its own speed.
bool SimServer::Impl::SpeedMatches() {
  termios tio{};
  if (::tcgetattr(master, &tio) != 0) return false;
  return BaudOf(::cfgetospeed(&tio)) == adapter.Config().baud;
}

// The time until the earlier of two deadlines, the next slow byte and the end of the download
// silence. -1 means wait without limit, 0 that one is already due.
int SimServer::Impl::PollTimeoutMs() {
  const auto now = SteadyClock::now();
  SteadyClock::time_point due = SteadyClock::time_point::max();
  if (!outbox.empty() && outbox.front().byteDelayMs > 0) due = nextByteAt;
  if (adapter.AwaitsDownloadEnd()) {
    due = std::min(due, lastReceived + std::chrono::milliseconds(adapter.Config().downloadQuietMs));
  }
  if (due == SteadyClock::time_point::max()) return -1;
  if (due <= now) return 0;
  // Rounded up: 0.4 ms left becomes 1, where 0 would make the loop spin until the deadline.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
}

void SimServer::Impl::ReadMaster() {
  char buffer[4096];
  const ssize_t n = ::read(master, buffer, sizeof buffer);
  if (n <= 0) return;
  lastReceived = SteadyClock::now();
  if (!SpeedMatches()) {  // at a wrong speed the bytes are noise
    NoteNoise(static_cast<std::size_t>(n));
    return;
  }
  // Pacing starts only when the queue was empty; otherwise an answer still being sent would have
  // its timer reset.
  const bool wasIdle = outbox.empty();
  const std::size_t linesBefore = adapter.Transcript().size();
  for (auto& output : adapter.Receive(std::string_view(buffer, static_cast<std::size_t>(n)))) {
    if (!output.bytes.empty()) outbox.push_back(std::move(output));
  }
  AppendTranscript(linesBefore);
  if (wasIdle && !outbox.empty()) {
    outboxSent = 0;
    nextByteAt = SteadyClock::now() + std::chrono::milliseconds(outbox.front().byteDelayMs);
  }
}

// Sends a fast answer in as large a piece as the line takes and a slow one a byte per call. With a
// delay of 50 ms, a 6-byte answer starts after 50 ms and ends after about 300. A partial write
// just advances outboxSent, and the next pass resumes there.
void SimServer::Impl::WriteMaster() {
  while (!outbox.empty()) {
    const auto& front = outbox.front();
    const bool slow = front.byteDelayMs > 0;
    if (slow && SteadyClock::now() < nextByteAt) return;
    const std::size_t length = slow ? 1 : front.bytes.size() - outboxSent;
    const ssize_t n = ::write(master, front.bytes.data() + outboxSent, length);
    if (n < 0) return;  // full (EAGAIN) or gone: poll tells which
    outboxSent += static_cast<std::size_t>(n);
    if (outboxSent == front.bytes.size()) {
      outbox.pop_front();
      outboxSent = 0;
    }
    if (!outbox.empty() && outbox.front().byteDelayMs > 0) {
      nextByteAt = SteadyClock::now() + std::chrono::milliseconds(outbox.front().byteDelayMs);
      return;
    }
  }
}

void SimServer::Impl::FinishQuietDownload() {
  if (!adapter.AwaitsDownloadEnd()) return;
  const auto quiet = std::chrono::milliseconds(adapter.Config().downloadQuietMs);
  // Called on every pass of the loop; with 1500 ms set, nothing happens until 1500 ms after the
  // last burst.
  if (SteadyClock::now() - lastReceived < quiet) return;
  const bool wasIdle = outbox.empty();
  outbox.push_back(adapter.FinishDownload());
  if (wasIdle) {
    outboxSent = 0;
    // Due immediately, since the silence has already been waited out.
    nextByteAt = SteadyClock::now();
  }
}

void SimServer::Impl::Serve() {
  std::unique_lock lock(mutex);
  while (!stopping) {
    // The descriptors are closed on this thread, so none is closed while poll is using it.
    // Afterwards only the wake pipe is polled, without a timeout.
    if (vanishRequested) {
      vanishRequested = false;
      CloseFd(master);
      CloseFd(slaveHold);
      outbox.clear();
      vanished.notify_all();
    }
    pollfd fds[2] = {{wakeRead, POLLIN, 0}, {master, 0, 0}};
    nfds_t count = 1;
    if (master >= 0) {
      fds[1].events = POLLIN;
      if (!outbox.empty()) fds[1].events |= POLLOUT;
      count = 2;
    }
    const int timeout = master >= 0 ? PollTimeoutMs() : -1;
    // A slow answer waits for its time, not for the line to take bytes.
    if (timeout > 0 && !outbox.empty() && outbox.front().byteDelayMs > 0) fds[1].events &= ~POLLOUT;

    // The only stretch where other threads can get at the adapter.
    lock.unlock();
    const int ready = ::poll(fds, count, timeout);
    lock.lock();
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      char drain[64];
      while (::read(wakeRead, drain, sizeof drain) > 0) {
      }
    }
    // Requests may have arrived during the poll, so the results for the master are dropped and the
    // loop starts over.
    if (stopping || master < 0 || vanishRequested) continue;
    if (fds[1].revents & POLLIN) {
      ReadMaster();
    } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      // Cannot happen while the slave is held open; never spin on it.
      CloseFd(master);
      CloseFd(slaveHold);
      continue;
    }
    // After reading, so that fresh bytes restart the silence, and before writing, so that the
    // final answer can leave in this same pass.
    FinishQuietDownload();
    WriteMaster();
  }
}

SimServer::SimServer(SimConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

SimServer::~SimServer() { Stop(); }

// Does nothing when already running. The state is loaded before the pty is opened, so an
// unreadable state leaves no descriptors behind.
bool SimServer::Start() {
  if (impl_->thread.joinable()) return true;
  {
    std::lock_guard lock(impl_->mutex);
    std::string error;
    if (!impl_->adapter.LoadState(error)) {
      impl_->lastError = impl_->adapter.Config().stateFile + ": " + error;
      return false;
    }
  }
  if (!impl_->OpenPty()) {
    impl_->lastError = "no pseudo-terminal available";
    return false;
  }
  // Set back so that the server can be started again after Stop().
  impl_->stopping = false;
  impl_->thread = std::thread([this] { impl_->Serve(); });
  return true;
}

// The mutex is released before the join, because the thread needs it to see the flag. The
// descriptors are closed once the thread can no longer use them.
void SimServer::Stop() {
  if (impl_->thread.joinable()) {
    {
      std::lock_guard lock(impl_->mutex);
      impl_->stopping = true;
    }
    impl_->Wake();
    impl_->thread.join();
  }
  CloseFd(impl_->master);
  CloseFd(impl_->slaveHold);
  CloseFd(impl_->wakeRead);
  CloseFd(impl_->wakeWrite);
}

// Needs no lock: the path is written in OpenPty(), before the thread exists.
const std::string& SimServer::SlavePath() const { return impl_->slavePath; }

std::string SimServer::LastError() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lastError;
}

// Returns a copy, as the thread may add lines once the mutex is released.
std::vector<std::string> SimServer::Transcript() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->adapter.Transcript();
}

void SimServer::ClearTranscript() {
  std::lock_guard lock(impl_->mutex);
  impl_->adapter.ClearTranscript();
}

void SimServer::Vanish() {
  {
    std::lock_guard lock(impl_->mutex);
    // Without a thread nobody would answer the request, so the descriptors are closed right here.
    if (!impl_->thread.joinable()) {
      CloseFd(impl_->master);
      CloseFd(impl_->slaveHold);
      return;
    }
    impl_->vanishRequested = true;
  }
  impl_->Wake();
  // Returns once the master is closed, so the caller's next read fails.
  std::unique_lock lock(impl_->mutex);
  // The condition guards against spurious wake-ups and against a request served before the wait
  // began.
  impl_->vanished.wait(lock, [this] { return !impl_->vanishRequested; });
}

void SimServer::Reconfigure(const SimConfig& config) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->adapter.Reconfigure(config);
  }
  // Makes the loop work out its timeout again from the new settings.
  impl_->Wake();
}

SimConfig SimServer::Config() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->adapter.Config();
}

// The action runs with the mutex held and must not call this server's locking methods, since
// std::mutex is not recursive. A long action also holds up the serving thread.
void SimServer::WithAdapter(const std::function<void(SimulatedAdapter&)>& action) {
  {
    std::lock_guard lock(impl_->mutex);
    action(impl_->adapter);
  }
  impl_->Wake();
}

}  // namespace k58::sim
