#include "update/FirmwareFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

namespace k58 {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to length bytes; stops early only at the end of the file.
bool ReadFully(int fd, char* data, std::size_t length, std::size_t& got) {
  got = 0;
  while (got < length) {
    const ssize_t n = ::read(fd, data + got, length - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadOpenFile(int fd, std::string& image) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
  const auto size = static_cast<std::size_t>(info.st_size);
  try {
    image.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  std::size_t got = 0;
  if (!ReadFully(fd, image.data(), size, got) || got != size) return false;
  // A file that grew while it was read is not the file that was chosen.
  char extra = 0;
  std::size_t more = 0;
  return ReadFully(fd, &extra, 1, more) && more == 0;
}

}  // namespace

bool ReadFirmwareFile(const std::string& path, std::string& image) {
  image.clear();
  // Non-blocking, so that opening a pipe does not wait for a writer.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return false;
  if (ReadOpenFile(file.get(), image)) return true;
  image.clear();
  image.shrink_to_fit();
  return false;
}

}  // namespace k58
