/*
 * Decides where the port number file lives and creates the folder for it. A start from the menu,
 * or with the home folder as working directory, uses the per-user state folder; another start
 * keeps the file in the working directory. ComPortFilePath only works out the path, so
 * MakeStateFolder must have made the folder before a write there.
 */
#include "startup/StateFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "startup/ComPortFile.h"

namespace k58 {

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

bool SameFolder(const char* a, const char* b) {
  struct stat first {};
  struct stat second {};
  // Equal device and inode numbers mean the same folder even through a link, which comparing path
  // texts would miss.
  return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && S_ISDIR(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// $HOME, else the user's home as the system knows it.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
  if (const passwd* user = ::getpwuid(::getuid()); user && IsAbsolute(user->pw_dir))
    return user->pw_dir;
  return {};
}

}  // namespace

std::string MenuStateFolder() {
  // Relative values are to be ignored, as the base directory rules say.
  if (const char* state = std::getenv("XDG_STATE_HOME"); IsAbsolute(state))
    return std::string(state) + "/k58ta";
  if (const char* home = std::getenv("HOME"); IsAbsolute(home))
    return std::string(home) + "/.local/state/k58ta";
  return {};
}

bool KeepsFilesInStateFolder(bool fromMenu) {
  if (fromMenu) return true;
  const std::string home = HomeFolder();
  return !home.empty() && SameFolder(".", home.c_str());
}

std::string ComPortFilePath(bool fromMenu) {
  if (!KeepsFilesInStateFolder(fromMenu)) return kComPortFileName;
  const std::string folder = MenuStateFolder();
  // Empty when neither variable gave an absolute folder.
  return folder.empty() ? std::string() : folder + "/" + kComPortFileName;
}

bool MakeStateFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return false;
  // Makes each level in turn: "/a/b" gives "/a", then, at npos, the whole "/a/b".
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  // A plain file of that name also gives EEXIST above, so the type is checked here.
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace k58
