/*
 * Checks where the program keeps its state and COMPORT.DAT, and how the state folder is made. The
 * tests steer the lookups through XDG_STATE_HOME, HOME and the current folder, all of which belong
 * to the whole process and so have to be put back afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempDir.h"
#include "startup/StateFolder.h"
#include "support/ScopedEnv.h"

namespace k58 {
namespace {

// Only an absolute XDG_STATE_HOME counts; unset, empty and relative values fall back to
// .local/state under HOME. If HOME is not absolute either, the result is an empty string.
TEST(MenuStateFolder, FollowsTheBaseDirectoryRules) {
  const struct {
    const char* state;
    const char* home;
    std::string folder;
  } cases[] = {
      {"/st", "/home/u", "/st/k58ta"},
      {nullptr, "/home/u", "/home/u/.local/state/k58ta"},
      {"", "/home/u", "/home/u/.local/state/k58ta"},
      {"relative/st", "/home/u", "/home/u/.local/state/k58ta"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const auto& c : cases) {
    ScopedEnv state("XDG_STATE_HOME", c.state);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(MenuStateFolder(), c.folder)
        << (c.state ? c.state : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

// The one rule both programs follow for COMPORT.DAT.
TEST(ComPortFilePath, TheCurrentFolderUnlessStartedFromTheMenuOrInTheHomeFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "home/work");
  // Saved because the loop moves the whole process; without the return at the end, later tests
  // would start in a folder of this one.
  const std::filesystem::path before = std::filesystem::current_path();
  ScopedEnv state("XDG_STATE_HOME", dir.File("state").c_str());
  ScopedEnv home("HOME", dir.File("home").c_str());
  const std::string kept = dir.File("state") + "/k58ta/COMPORT.DAT";
  const struct {
    std::string folder;
    bool fromMenu;
    std::string path;
  } cases[] = {
      {"home/work", false, "COMPORT.DAT"},
      {"home/work", true, kept},
      {"home", false, kept},
      {"home", true, kept},
      // The home folder by another name is the home folder still.
      {"home/work/..", false, kept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + (c.fromMenu ? " from the menu" : ""));
    std::filesystem::current_path(dir.File(c.folder));
    EXPECT_EQ(ComPortFilePath(c.fromMenu), c.path);
    // Both functions must agree: the state folder is in use exactly when the path is not the bare
    // file name.
    EXPECT_EQ(KeepsFilesInStateFolder(c.fromMenu), c.path != "COMPORT.DAT");
  }
  std::filesystem::current_path(before);
}

TEST(MakeStateFolder, CreatesWhatIsMissingForTheUserOnly) {
  TempDir dir;
  const std::string folder = dir.File(".local/state/k58ta");
  EXPECT_TRUE(MakeStateFolder(folder));
  EXPECT_TRUE(MakeStateFolder(folder));  // there already
  // Each level created on the way must be private, not just the last one.
  for (const std::string& made : {dir.File(".local"), dir.File(".local/state"), folder}) {
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
  // A plain file where a parent folder is needed makes creation fail, which is reported as false.
  TempDir::Write(dir.File("file"), "");
  EXPECT_FALSE(MakeStateFolder(dir.File("file/k58ta")));
  EXPECT_FALSE(MakeStateFolder(""));
  EXPECT_FALSE(MakeStateFolder("relative/k58ta"));
}

}  // namespace
}  // namespace k58
