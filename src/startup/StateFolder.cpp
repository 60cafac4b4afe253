/*
 * Picks a state folder from the environment, and creates a given folder level by level from the
 * root down.
 */
#include "startup/StateFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace k58 {

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string MenuStateFolder() {
  // Relative values are to be ignored, as the base directory rules say.
  if (const char* state = std::getenv("XDG_STATE_HOME"); IsAbsolute(state))
    return std::string(state) + "/k58ta";
  if (const char* home = std::getenv("HOME"); IsAbsolute(home))
    return std::string(home) + "/.local/state/k58ta";
  return {};
}

bool MakeStateFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return false;
  // For "/a/b" this makes "/a", then "/a/b": the search starts behind the root slash, and in the
  // last round npos makes substr return the whole path.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // mkdir reports EEXIST for a plain file as well, so the type is checked at the end.
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace k58
