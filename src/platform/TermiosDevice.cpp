#include "platform/TermiosDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace k58 {

namespace {

bool SpeedCode(int bitsPerSecond, speed_t& code) {
  switch (bitsPerSecond) {
    case 9600:
      code = B9600;
      return true;
    case 19200:
      code = B19200;
      return true;
    case 38400:
      code = B38400;
      return true;
    case 57600:
      code = B57600;
      return true;
    case 115200:
      code = B115200;
      return true;
    case 230400:
      code = B230400;
      return true;
    default:
      return false;
  }
}

// Raw 8N1, hardware handshake, no modem-status dependence; reads return at
// once with whatever is buffered.
void ApplyFraming(termios& t) {
  cfmakeraw(&t);
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK);
  t.c_iflag |= IGNBRK;
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
  t.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

}  // namespace

TermiosDevice::~TermiosDevice() { Close(); }

bool TermiosDevice::Open(const std::string& path) {
  Close();
  openError_ = 0;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    openError_ = errno;
    return false;
  }
  // flock holds against root too, TIOCEXCL only against other users; a file
  // that is no terminal is refused later by Prepare.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY)) {
    // Either way another program holds the line.
    openError_ = EBUSY;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void TermiosDevice::Close() {
  gone_ = false;
  if (fd_ < 0) return;
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // also releases the flock
  fd_ = -1;
}

bool TermiosDevice::Prepare() {
  termios t{};
  if (fd_ < 0 || ::tcgetattr(fd_, &t) != 0) return false;
  ApplyFraming(t);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  // A pty has no modem lines and answers ENOTTY; a real port must take DTR.
  int dtr = TIOCM_DTR;
  if (::ioctl(fd_, TIOCMBIS, &dtr) != 0 && errno != ENOTTY && errno != EINVAL) return false;
  return true;
}

bool TermiosDevice::SetSpeed(int bitsPerSecond) {
  speed_t code{};
  termios t{};
  if (fd_ < 0 || !SpeedCode(bitsPerSecond, code) || ::tcgetattr(fd_, &t) != 0) return false;
  ApplyFraming(t);
  if (::cfsetispeed(&t, code) != 0 || ::cfsetospeed(&t, code) != 0) return false;
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  // tcsetattr succeeds when any part was taken; check that the speed was.
  termios check{};
  return ::tcgetattr(fd_, &check) == 0 && ::cfgetospeed(&check) == code;
}

bool TermiosDevice::SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) {
  if (fd_ < 0) return false;
  multiplierMs_ = multiplierMs;
  constantMs_ = constantMs;
  return true;
}

void TermiosDevice::PurgeReceive() {
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

bool TermiosDevice::ReceivePending() {
  int pending = 0;
  return fd_ >= 0 && ::ioctl(fd_, FIONREAD, &pending) == 0 && pending > 0;
}

bool TermiosDevice::HungUp() const {
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void TermiosDevice::NoteError(int error) {
  // What a USB-serial cable pulled out, or a pty whose other side closed, gives.
  if (error == EIO || error == ENXIO || error == ENODEV) gone_ = true;
}

bool TermiosDevice::Vanished() { return fd_ >= 0 && (gone_ || HungUp()); }

SerialDevice::ReadResult TermiosDevice::ReadNow(char& byte) {
  if (fd_ < 0) return ReadResult::Failed;
  const ssize_t n = ::read(fd_, &byte, 1);
  if (n == 1) return ReadResult::Byte;
  if (n < 0 && errno != EAGAIN && errno != EINTR) {
    NoteError(errno);
    return ReadResult::Failed;
  }
  // With VMIN=0 an empty line and a hung-up one both read 0 bytes.
  if (!HungUp()) return ReadResult::Nothing;
  gone_ = true;
  return ReadResult::Failed;
}

void TermiosDevice::WaitReadable(int milliseconds) {
  if (fd_ < 0) return;
  clock_.WaitFor(fd_, POLLIN, milliseconds);  // an interruption only ends the wait early
}

bool TermiosDevice::Write(const char* data, std::size_t length, std::size_t& written) {
  written = 0;
  held_ = false;
  if (fd_ < 0) return false;
  const auto budget = std::chrono::milliseconds(std::min<std::uint64_t>(
      std::uint64_t{multiplierMs_} * length + constantMs_, INT64_MAX / 2000000));
  const auto deadline = clock_.SteadyNow() + budget;
  std::size_t handed = 0;  // to the driver; what has left the port is less
  while (handed < length) {
    const ssize_t n = ::write(fd_, data + handed, length - handed);
    if (n > 0) {
      handed += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      NoteError(errno);
      return false;
    }
    // The driver's buffer is full: wait for room until the time is up.
    const int left = clock_.MillisecondsUntil(deadline);
    if (left <= 0) break;
    const int r = clock_.WaitFor(fd_, POLLOUT, left);
    if (r < 0 && errno != EINTR) return false;
    if (r > 0 && (r & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      gone_ = true;
      return false;
    }
  }
  const std::size_t queued = Drain(deadline);
  written = handed - std::min(queued, handed);
  if (queued == 0 && handed == length) return true;
  if (gone_) return false;
  // Held back by the handshake: what is still queued must not reach the
  // adapter later, as the start of some other line.
  ::tcflush(fd_, TCOFLUSH);
  held_ = true;
  return false;
}

// poll() says only that the driver has room; a byte has left when the output
// queue no longer holds it. The kernel offers no bounded wait for that
// (tcdrain has none), so the queue is asked again after pauses that grow from
// about one character's time at the fastest speed. Ptys and devices without a
// queue to ask about drain at once.
std::size_t TermiosDevice::Drain(Clock::SteadyTime deadline) {
  auto pause = std::chrono::microseconds(50);
  constexpr auto kLongestPause = std::chrono::milliseconds(10);
  for (;;) {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return 0;
    if (HungUp()) {
      gone_ = true;
      return static_cast<std::size_t>(queued);
    }
    const auto now = clock_.SteadyNow();
    if (now >= deadline) return static_cast<std::size_t>(queued);
    clock_.PauseFor(std::chrono::ceil<std::chrono::microseconds>(
        std::min<Clock::SteadyTime::duration>(pause, deadline - now)));
    pause = std::min<std::chrono::microseconds>(pause * 2, kLongestPause);
  }
}

}  // namespace k58
