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
  pollfd p{fd_, POLLIN, 0};
  ::poll(&p, 1, std::max(milliseconds, 0));  // an interruption only ends the wait early
}

bool TermiosDevice::Write(const char* data, std::size_t length, std::size_t& written) {
  using Clock = std::chrono::steady_clock;
  written = 0;
  if (fd_ < 0) return false;
  const auto budget = std::chrono::milliseconds(std::min<std::uint64_t>(
      std::uint64_t{multiplierMs_} * length + constantMs_, INT64_MAX / 2000000));
  const auto deadline = Clock::now() + budget;
  while (written < length) {
    const ssize_t n = ::write(fd_, data + written, length - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      NoteError(errno);
      return false;
    }
    // Held back (full buffer, CTS off): wait for room until the time is up.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return true;  // timed out: the short count tells
    pollfd p{fd_, POLLOUT, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (r < 0 && errno != EINTR) return false;
    if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      gone_ = true;
      return false;
    }
  }
  return true;
}

}  // namespace k58
