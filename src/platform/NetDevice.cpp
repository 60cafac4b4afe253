#include "platform/NetDevice.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace k58 {

namespace {

using rfc2217::Command;
using Deadline = Clock::SteadyTime;

// What one read takes from the socket, and the most data kept unread: beyond
// it new bytes are lost, as in a UART's overrun, rather than memory growing.
constexpr std::size_t kChunk = 4096;
constexpr std::size_t kReceiveLimit = 64 * 1024;
// How long a raw server is given to turn the connection away.
constexpr int kRawGraceMs = 100;
// How long a Telnet server may take to speak first, and to go on once it has.
constexpr int kGreetingMs = 50;
constexpr int kGreetingFollowMs = 10;

// What a server says as it turns a client away ("Port already in use"), fit
// for one line of a message: printable ASCII only, each run of blanks and
// line ends as one blank, bounded.
constexpr std::size_t kRemarkLength = 120;
std::string Remark(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    if (text.size() > kRemarkLength) break;
    if (c > ' ' && c < 0x7f) {
      text += c;
    } else if ((c == ' ' || c == '\r' || c == '\n' || c == '\t') && !text.empty() &&
               text.back() != ' ') {
      text += ' ';
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() > kRemarkLength) text = text.substr(0, kRemarkLength) + "...";
  return text;
}

// A resolver's answer, shared with its thread, which may outlive the wait for it.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int status = 0;
  addrinfo* result = nullptr;
  ~Lookup() {
    if (result != nullptr) ::freeaddrinfo(result);
  }
};

// getaddrinfo has no time limit of its own: a name server that does not
// answer would hold the program far beyond the connect time.
int Resolve(const NetAddress& address, Clock& clock, Deadline deadline, addrinfo*& result) {
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host = address.host, port = std::to_string(address.port)] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    const std::lock_guard lock(lookup->mutex);
    lookup->status = status;
    lookup->result = found;
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  std::unique_lock lock(lookup->mutex);
  const auto left = std::chrono::milliseconds(clock.MillisecondsUntil(deadline));
  if (!lookup->done.wait_for(lock, left, [&] { return lookup->finished; })) return ETIMEDOUT;
  if (lookup->status != 0) return lookup->status == EAI_SYSTEM ? errno : ENXIO;
  result = std::exchange(lookup->result, nullptr);
  return 0;
}

// Connects one socket within the time left; the errno of the failure else.
int ConnectOne(const addrinfo& a, Clock& clock, Deadline deadline, int& fd) {
  fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (fd < 0) return errno;
  int error = 0;
  if (::connect(fd, a.ai_addr, a.ai_addrlen) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      int r = 0;
      do {
        r = clock.WaitFor(fd, POLLOUT, clock.MillisecondsUntil(deadline));
      } while (r < 0 && errno == EINTR);
      socklen_t size = sizeof error;
      if (r == 0) {
        error = ETIMEDOUT;
      } else if (r < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        error = errno;
      }
    }
  }
  if (error != 0) {
    ::close(fd);
    fd = -1;
  }
  return error;
}

}  // namespace

NetDevice::~NetDevice() { Close(); }

bool NetDevice::Open(const std::string& path) {
  Close();
  openError_ = 0;
  remark_.clear();
  std::string why;
  const std::optional<NetAddress> address = ParseNetAddress(path, why);
  if (!address) {
    openError_ = EINVAL;
    return false;
  }
  kind_ = address->kind;
  const Deadline deadline = clock_.After(timeouts_.connectMs);
  openError_ = Connect(*address, deadline);
  if (openError_ == 0 && Telnet()) openError_ = AgreePortControl(deadline);
  if (openError_ == 0 && !Telnet()) {
    // A raw server gives no sign of agreement; one that refuses the
    // connection closes it at once, often after saying why.
    const Deadline grace = clock_.After(kRawGraceMs);
    for (int left = kRawGraceMs; openError_ == 0 && left > 0;
         left = clock_.MillisecondsUntil(grace)) {
      if (!Pump(left)) openError_ = EBUSY;
    }
  }
  if (openError_ != 0) {
    if (openError_ == EBUSY) remark_ = Remark(std::string_view(received_).substr(readPos_));
    Close();
    return false;
  }
  return true;
}

int NetDevice::Connect(const NetAddress& address, Deadline deadline) {
  addrinfo* found = nullptr;
  if (const int error = Resolve(address, clock_, deadline, found); error != 0) return error;
  int error = ETIMEDOUT;
  for (const addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
    error = ConnectOne(*a, clock_, deadline, fd_);
    if (error == ETIMEDOUT) break;
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) return error;
  // Lines go out a byte at a time; each must leave at once.
  const int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  return 0;
}

// A server that turns the client away says so at once and closes. Its words
// are read before anything is sent: bytes sent to a closed connection reset
// it, and the reset loses what was still unread.
bool NetDevice::HearGreeting(Deadline deadline) {
  int wait = std::min(kGreetingMs, clock_.MillisecondsUntil(deadline));
  while (wait > 0) {
    const std::size_t had = pumped_;
    if (!Pump(wait)) return false;
    if (pumped_ == had) break;
    // As long as more follows at once.
    wait = std::min(kGreetingFollowMs, clock_.MillisecondsUntil(deadline));
  }
  return true;
}

int NetDevice::AgreePortControl(Deadline deadline) {
  if (!HearGreeting(deadline) || !SendControl(codec_.Start())) return EBUSY;
  while (codec_.PortControl() == rfc2217::Codec::Agreement::Pending) {
    const int left = clock_.MillisecondsUntil(deadline);
    // The connection stands, but no Telnet came back: a raw port.
    if (left == 0) return EPROTO;
    if (!Pump(left)) return EBUSY;
  }
  if (codec_.PortControl() == rfc2217::Codec::Agreement::Refused) return EPROTONOSUPPORT;
  // The line's framing is the adapter's; a server that sets another cannot
  // serve it. One that does not answer within the time is taken at its
  // word; one that is gone has already said why.
  const std::pair<Command, std::uint32_t> framing[] = {
      {Command::SetDataSize, 8},
      {Command::SetParity, rfc2217::kParityNone},
      {Command::SetStopSize, rfc2217::kOneStopBit}};
  std::string requests;
  for (const auto& [command, value] : framing) {
    answers_[static_cast<std::size_t>(command)].reset();
    requests += rfc2217::Codec::Request(command, value);
  }
  if (!SendControl(requests)) return EBUSY;
  const Deadline answered = std::min(deadline, clock_.After(timeouts_.answerMs));
  const auto allAnswered = [&] {
    for (const auto& [command, value] : framing) {
      if (!answers_[static_cast<std::size_t>(command)]) return false;
    }
    return true;
  };
  while (!allAnswered()) {
    const int left = clock_.MillisecondsUntil(answered);
    if (left == 0) break;
    if (!Pump(left)) return EBUSY;
  }
  for (const auto& [command, value] : framing) {
    const auto& answer = answers_[static_cast<std::size_t>(command)];
    if (answer && *answer != value) return EPROTONOSUPPORT;
  }
  return 0;
}

void NetDevice::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failed_ = false;
  codec_ = rfc2217::Codec();
  received_.clear();
  readPos_ = 0;
  partial_.clear();
  answers_ = {};
}

void NetDevice::Fail() { failed_ = true; }

// A server that closed the connection while nothing was sent (restarted, or
// its port given to another client) is found before the next line.
bool NetDevice::Vanished() {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLRDHUP, 0};
  if (!failed_ && ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
    Fail();
  return failed_;
}

bool NetDevice::Pump(int waitMs) {
  if (fd_ < 0 || failed_) return false;
  const int r = clock_.WaitFor(fd_, POLLIN, waitMs);
  if (r <= 0) return r == 0 || errno == EINTR;
  char buffer[kChunk];
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  if (n <= 0) {
    Fail();
    return false;
  }
  pumped_ += static_cast<std::size_t>(n);
  // A server that sends an answer in small pieces waits for our
  // acknowledgement between them; a delayed one would cost 40 ms a line.
  const int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  if (readPos_ == received_.size()) {
    received_.clear();
    readPos_ = 0;
  }
  const std::string_view bytes(buffer, static_cast<std::size_t>(n));
  std::string data;
  if (!Telnet()) {
    data.assign(bytes);
  } else {
    std::string reply;
    std::vector<rfc2217::Event> events;
    codec_.Receive(bytes, data, reply, events);
    for (const rfc2217::Event& e : events) {
      if (e.kind == rfc2217::Event::Kind::Overflow) {
        ++overflows_;
      } else {
        answers_[static_cast<std::size_t>(e.command)] = e.value;
      }
    }
    if (!reply.empty() && !SendControl(reply)) return false;
  }
  const std::size_t room = kReceiveLimit - std::min(kReceiveLimit, received_.size() - readPos_);
  received_.append(data, 0, std::min(room, data.size()));
  return true;
}

bool NetDevice::SendAll(const std::string& bytes, Deadline deadline, std::size_t& sent) {
  sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n =
        ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      Fail();
      return false;
    }
    const int left = clock_.MillisecondsUntil(deadline);
    if (left == 0) return false;
    if (const int r = clock_.WaitFor(fd_, POLLOUT, left);
        r > 0 && (r & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      Fail();
      return false;
    }
  }
  return true;
}

bool NetDevice::SendControl(const std::string& bytes) {
  if (fd_ < 0 || failed_) return false;
  std::size_t sent = 0;
  const int budget = static_cast<int>(std::min<std::uint32_t>(constantMs_, INT_MAX));
  if (!SendAll(partial_, clock_.After(budget), sent)) return false;
  partial_.clear();
  return SendAll(bytes, clock_.After(budget), sent);
}

std::optional<std::uint32_t> NetDevice::Ask(Command command, std::uint32_t value) {
  auto& answer = answers_[static_cast<std::size_t>(command)];
  answer.reset();
  if (!SendControl(rfc2217::Codec::Request(command, value))) return std::nullopt;
  const Deadline deadline = clock_.After(timeouts_.answerMs);
  while (!answer) {
    const int left = clock_.MillisecondsUntil(deadline);
    if (left == 0 || !Pump(left)) return std::nullopt;
  }
  return answer;
}

bool NetDevice::Prepare() {
  if (fd_ < 0 || failed_) return false;
  if (!Telnet()) return true;
  // Best effort: a server in front of a line without modem lines (a pty)
  // never answers these, and the adapter works without them.
  return SendControl(rfc2217::Codec::Request(Command::SetControl, rfc2217::kHardwareFlowControl) +
                     rfc2217::Codec::Request(Command::SetControl, rfc2217::kDtrOn));
}

bool NetDevice::SetSpeed(int bitsPerSecond) {
  if (fd_ < 0 || failed_ || bitsPerSecond <= 0) return false;
  if (!Telnet()) return true;
  // Only an answered change counts: the next line must go out at the new speed.
  const auto speed = static_cast<std::uint32_t>(bitsPerSecond);
  const std::optional<std::uint32_t> answer = Ask(Command::SetBaudRate, speed);
  return answer && *answer == speed;
}

bool NetDevice::SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) {
  if (fd_ < 0) return false;
  multiplierMs_ = multiplierMs;
  constantMs_ = constantMs;
  return true;
}

void NetDevice::PurgeReceive() {
  if (fd_ < 0 || failed_) return;
  // The server's buffer first: it goes ahead of the next line on the wire.
  if (Telnet())
    SendControl(rfc2217::Codec::Request(Command::PurgeData, rfc2217::kPurgeServerReceive));
  // What already arrived, bounded so that a flooding server cannot hold us.
  for (int i = 0; i < 16 && fd_ >= 0 && !failed_; ++i) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    received_.clear();
    readPos_ = 0;
    if (!Pump(0)) break;
  }
  received_.clear();
  readPos_ = 0;
}

bool NetDevice::ReceivePending() {
  if (readPos_ == received_.size()) Pump(0);
  return readPos_ < received_.size();
}

SerialDevice::ReadResult NetDevice::ReadNow(char& byte) {
  if (fd_ < 0) return ReadResult::Failed;
  if (readPos_ == received_.size() && !failed_) Pump(0);
  if (readPos_ < received_.size()) {
    byte = received_[readPos_++];
    return ReadResult::Byte;
  }
  return failed_ ? ReadResult::Failed : ReadResult::Nothing;
}

void NetDevice::WaitReadable(int milliseconds) {
  const Deadline deadline = clock_.After(milliseconds);
  while (readPos_ == received_.size() && fd_ >= 0 && !failed_) {
    const int left = clock_.MillisecondsUntil(deadline);
    if (left == 0 || !Pump(left)) return;
  }
}

bool NetDevice::Write(const char* data, std::size_t length, std::size_t& written) {
  written = 0;
  if (fd_ < 0 || failed_) return false;
  const auto budget = std::chrono::milliseconds(std::min<std::uint64_t>(
      std::uint64_t{multiplierMs_} * length + constantMs_, INT64_MAX / 2000000));
  const Deadline deadline = clock_.SteadyNow() + budget;
  std::size_t sent = 0;
  if (!SendAll(partial_, deadline, sent)) {
    partial_.erase(0, sent);
    return !failed_;
  }
  partial_.clear();
  const std::string_view input(data, length);
  const std::string wire = Telnet() ? codec_.Encode(input) : std::string(input);
  const bool ok = SendAll(wire, deadline, sent);
  // Whole bytes count as written; the rest of one half sent goes out first
  // next time, so the server never sees half an escape.
  std::size_t covered = 0;
  while (written < length) {
    const std::size_t size = Telnet() ? codec_.EncodedLength(input[written]) : 1;
    if (covered + size > sent) {
      partial_ = wire.substr(sent, covered + size - sent);
      if (covered == sent) partial_.clear();
      break;
    }
    covered += size;
    ++written;
  }
  return ok || !failed_;
}

}  // namespace k58
