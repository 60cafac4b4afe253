#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace k58 {
namespace {

const char* TypeName(std::uint32_t type) {
  switch (type & S_IFMT) {
    case S_IFIFO:
      return "a FIFO";
    case S_IFDIR:
      return "a folder";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    default:
      return "something else";
  }
}

}  // namespace

int OpenRegularFile(const std::string& path, FileOpening& opening) {
  opening = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    opening.fault = FileOpening::Fault::Open;
    opening.error = errno;
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    opening.fault = FileOpening::Fault::Read;
    opening.error = errno;
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    opening.fault = FileOpening::Fault::NotRegular;
    opening.type = info.st_mode & S_IFMT;
    ::close(fd);
    return -1;
  }
  opening.size = static_cast<std::uint64_t>(info.st_size);
  return fd;
}

int CreateRegularFile(const std::string& path, FileOpening& opening) {
  opening = {};
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    opening.fault = FileOpening::Fault::Open;
    opening.error = errno;
    // ENXIO: a FIFO that no one reads; EISDIR: a folder.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      opening.fault = FileOpening::Fault::NotRegular;
      opening.type = info.st_mode & S_IFMT;
    }
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0) {
    if (S_ISREG(info.st_mode) || info.st_mode == 0) {
      opening.fault = FileOpening::Fault::Open;
      opening.error = errno;
    } else {
      opening.fault = FileOpening::Fault::NotRegular;
      opening.type = info.st_mode & S_IFMT;
    }
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ReadRegularFile(const std::string& path, std::size_t largest, std::string& text,
                     FileOpening& opening) {
  text.clear();
  const int fd = OpenRegularFile(path, opening);
  if (fd < 0) return false;
  if (opening.size > largest) {
    opening.fault = FileOpening::Fault::TooLarge;
    ::close(fd);
    return false;
  }
  text.resize(static_cast<std::size_t>(opening.size));
  std::size_t got = 0;
  // One byte asked beyond the size tells a file that grew meanwhile.
  char beyond = 0;
  for (;;) {
    const bool inside = got < text.size();
    const ssize_t n =
        inside ? ::read(fd, text.data() + got, text.size() - got) : ::read(fd, &beyond, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      opening.fault = FileOpening::Fault::Read;
      opening.error = errno;
    } else if (inside ? n == 0 : n > 0) {
      opening.fault = FileOpening::Fault::Changed;
    }
    if (n <= 0 || !inside) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (opening.fault == FileOpening::Fault::None) return true;
  text.clear();
  text.shrink_to_fit();
  return false;
}

std::string FileFaultWords(const FileOpening& opening, std::size_t largest, Language language) {
  switch (opening.fault) {
    case FileOpening::Fault::None:
      return {};
    case FileOpening::Fault::Open:
    case FileOpening::Fault::Read:
      return std::strerror(opening.error);  // the system's own words, in either language
    case FileOpening::Fault::Changed:
      return Say(language, {"changed while it was read", "読み込み中に変更されました"});
    case FileOpening::Fault::NotRegular:
      return Say(language, {"not a regular file but {0}", "通常のファイルではありません"},
                 {TypeName(opening.type)});
    case FileOpening::Fault::TooLarge:
      return Say(
          language,
          {"{0} bytes, more than the {1} allowed", "大きすぎます（{0} バイト、上限 {1} バイト）"},
          {std::to_string(opening.size), std::to_string(largest)});
  }
  return {};
}

}  // namespace k58
