#include "settings/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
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

constexpr std::string_view kHiddenPrefix = ".k58ta-new-";

// The temporary files that exist at this moment, for a signal handler to
// remove: only lock-free atomics and fixed buffers, which a handler may use.
// A slot is 0 free, 1 being filled, 2 holding a path.
constexpr int kSlots = 24;  // a few files being written, and the demo's nine links
std::atomic<int> slotStates[kSlots];
char slotPaths[kSlots][PATH_MAX];

// -1 when every slot is taken: that file is then not removed on a signal.
int Register(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int free = 0;
    if (!slotStates[i].compare_exchange_strong(free, 1)) continue;
    std::memcpy(slotPaths[i], path.c_str(), path.size() + 1);
    slotStates[i].store(2);
    return i;
  }
  return -1;
}

void Unregister(int& slot) {
  if (slot >= 0) slotStates[slot].store(0);
  slot = -1;
}

extern "C" void RemoveTemporariesAndEnd(int signal) {
  const int saved = errno;
  for (int i = 0; i < kSlots; ++i) {
    if (slotStates[i].load() == 2) ::unlink(slotPaths[i]);
  }
  // Ended as the signal would have ended it, so the caller sees the signal.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  ::sigemptyset(&plain.sa_mask);
  ::sigaction(signal, &plain, nullptr);
  ::raise(signal);
  errno = saved;
}

}  // namespace

bool ReadFileText(const std::string& path, std::size_t largest, std::string& text,
                  std::string& error, Language language) {
  FileOpening opening;
  if (ReadRegularFile(path, largest, text, opening)) return true;
  error = FileFaultText(opening, largest, language);
  return false;
}

std::string FileFaultText(const FileOpening& opening, std::size_t largest, Language language) {
  return FileFaultWords(opening, largest, language);
}

void RemoveTemporariesOnSignal() {
  static_assert(std::atomic<int>::is_always_lock_free);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0) continue;
    // A signal the program was started to ignore stays ignored.
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

int RemoveOnSignal(const std::string& path) { return Register(path); }

void ForgetOnSignal(int& slot) { Unregister(slot); }

void RemoveStaleTemporaries(const std::string& folder) {
  constexpr std::time_t kStale = 60 * 60;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!std::string_view(entry->d_name).starts_with(kHiddenPrefix)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // One younger than that may be another program's backup being written.
    if (S_ISREG(info.st_mode) && info.st_mtime < now - kStale)
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  Unregister(slot_);
}

bool NewFile::Create(const std::string& path, std::string& error, Language language) {
  path_ = path;
  // Known now rather than at the rename after the read-out; and root's
  // rename would put a file in place of a device.
  if (struct stat target {}; ::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    FileOpening opening;
    opening.fault = FileOpening::Fault::NotRegular;
    opening.type = target.st_mode & S_IFMT;
    error = FileFaultText(opening, 0, language);
    return false;
  }
  std::string pattern = path + ".XXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  temporary_ = pattern;
  slot_ = Register(temporary_);
  return true;
}

bool NewFile::Commit(const std::string& text, std::string& error) {
  const bool written = WriteAll(fd_, text, error);
  const bool closed = ::close(fd_) == 0;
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
  Unregister(slot_);
  return true;
}

bool WriteUnderFreeName(const std::string& folder, const std::function<std::string(int)>& name,
                        const std::string& text, std::string& path, std::string& error) {
  constexpr int kAttempts = 10000;
  // A hidden name of another pattern: nothing that lists the folder's files
  // by their final names counts it.
  std::string temporary = folder + "/" + std::string(kHiddenPrefix) + "XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct Registered {
    int slot;
    ~Registered() { Unregister(slot); }
  } registered{Register(temporary)};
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
