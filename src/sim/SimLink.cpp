/*
 * Keeps a symlink at a chosen path pointing to the pty's slave, and replaces or removes nothing
 * there but a symlink.
 */
#include "sim/SimLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace k58::sim {

bool MakeSlaveLink(const std::string& path, const std::string& slave, std::string& error) {
  struct stat info {};
  // lstat looks at the link itself, so a dangling one is found too.
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) {
      error = "exists and is not a symlink; refusing to replace it";
      return false;
    }
    ::unlink(path.c_str());
  }
  if (::symlink(slave.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

void RemoveSlaveLink(const std::string& path, const std::string& slave) {
  char buffer[4096];
  // readlink adds no terminating NUL; the length must come from n.
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (n >= 0 && std::string(buffer, static_cast<std::size_t>(n)) == slave) ::unlink(path.c_str());
}

}  // namespace k58::sim
