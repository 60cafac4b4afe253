/*
 * Keeps the last used port number in a small file. Reading falls back to 1 unless the file begins
 * with a digit from 1 to 9, and one overload also reports why a read failed. Writing fills a
 * temporary file beside the target and renames it into place as the last step.
 */
#include "startup/ComPortFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/RegularFile.h"

namespace k58 {
namespace {

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // write() may take only part of the text, so each round goes on from done.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int ReadComPortFile(const std::string& path) {
  std::string ignored;
  return ReadComPortFile(path, ignored);
}

int ReadComPortFile(const std::string& path, std::string& problem) {
  problem.clear();
  FileOpening opening;
  const int fd = path.empty() ? -1 : OpenRegularFile(path, opening);
  if (fd < 0) {
    if (!path.empty() && !opening.Missing()) problem = FileFaultWords(opening, 0);
    return 1;
  }
  // Only the first character counts, however long the file.
  char first = 0;
  ssize_t n = 0;
  do {
    n = ::read(fd, &first, 1);
  } while (n < 0 && errno == EINTR);
  if (n < 0) problem = std::strerror(errno);
  ::close(fd);
  if (n != 1 || first < '1' || first > '9') return 1;
  return first - '0';
}

bool WriteComPortFile(const std::string& path, int portNumber) {
  if (path.empty()) return false;  // nowhere to keep it
  const std::string text = std::to_string(portNumber) + "\r\n";
  std::string temp = path + ".XXXXXX";
  // mkstemp() writes the name it chose back into its argument, so it needs a writable,
  // null-terminated buffer.
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  temp.assign(name.data());
  ::fchmod(fd, 0644);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace k58
