/*
 * Reads files up to a size limit and writes new ones through POSIX descriptors, passing failures
 * back as a false result with the errno text. Both writers fill a temporary file in the target's
 * folder, sync and close it, and then give it the final name. NewFile does that with rename, which
 * replaces an existing file; WriteUnderFreeName uses link, which refuses a taken name, and falls
 * back to writing directly under the final name where links are unsupported. NewFile needs a
 * successful Create before Commit.
 */
#include "settings/FileIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace k58 {
namespace {

bool WriteAll(int fd, const std::string& text, std::string& error) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a full disk; retrying it could loop forever.
    if (wrote <= 0) {
      error = std::strerror(wrote < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (::fsync(fd) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

// Where hard links are not to be had, the final name itself is made
// exclusively and written; a reader may then see it before it is whole.
// 0 when written, EEXIST when the name is taken, else the errno of the fault
// with the reason in error.
int WriteExclusively(const std::string& path, const std::string& text, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    const int fault = errno;
    error = std::strerror(fault);
    return fault;
  }
  bool written = WriteAll(fd, text, error);
  // A failing close is reported when the write succeeded; otherwise the earlier, more telling
  // reason stays in error.
  if (::close(fd) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  if (written) return 0;
  ::unlink(path.c_str());
  // A fixed code, so a fault after the open cannot pass for EEXIST and send the caller on to the
  // next name.
  return EIO;
}

bool NoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

}  // namespace

bool ReadFileText(const std::string& path, std::size_t largest, std::string& text,
                  std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  text.clear();
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    // Keeps at most one byte over the limit. With largest 100000, a first read of 65536 leaves
    // room for 34465, and the loop ends at 100001.
    text.append(buffer.data(), std::min<std::size_t>(got, largest + 1 - text.size()));
    if (text.size() > largest) break;
  }
  ::close(fd);
  return true;
}

// After a successful Commit both members are cleared and nothing happens here; after a failure or
// without a Commit the temporary file is removed.
NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool NewFile::Create(const std::string& path, std::string& error) {
  path_ = path;
  // The same folder means the same file system, which rename needs.
  std::string pattern = path + ".XXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  temporary_ = pattern;
  return true;
}

bool NewFile::Commit(const std::string& text, std::string& error) {
  const bool written = WriteAll(fd_, text, error);
  const bool closed = ::close(fd_) == 0;
  // Cleared even when close failed, so the destructor does not close the number a second time.
  fd_ = -1;
  if (!written) return false;
  if (!closed) {
    error = std::strerror(errno);
    return false;
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

bool WriteUnderFreeName(const std::string& folder, const std::function<std::string(int)>& name,
                        const std::string& text, std::string& path, std::string& error) {
  constexpr int kAttempts = 10000;
  // A hidden name of another pattern: nothing that lists the folder's files
  // by their final names counts it.
  std::string temporary = folder + "/.k58ta-new-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(fd, text, error);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    if (written) error = std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  bool linked = false;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    path = folder + "/" + name(attempt);
    // link(2) never replaces an existing name: the first program to take a
    // name has it.
    if (::link(temporary.c_str(), path.c_str()) == 0) {
      linked = true;
      break;
    }
    if (errno == EEXIST) continue;
    if (NoHardLinks(errno)) {
      ::unlink(temporary.c_str());
      // Goes on with the current attempt, because its name was refused for lack of links and may
      // still be free.
      for (; attempt <= kAttempts; ++attempt) {
        path = folder + "/" + name(attempt);
        const int fault = WriteExclusively(path, text, error);
        if (fault == 0) return true;
        if (fault != EEXIST) return false;
      }
      break;
    }
    error = std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  ::unlink(temporary.c_str());
  if (!linked) error = std::strerror(EEXIST);
  return linked;
}

}  // namespace k58
