/*
 * Checks where the menu state folder is placed, by swapping environment variables, and how it is
 * created, by making real folders in a temporary directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempDir.h"
#include "startup/StateFolder.h"
#include "support/ScopedEnv.h"

namespace k58 {
namespace {

// An unset, empty or relative XDG_STATE_HOME gives way to HOME. When HOME is no absolute path
// either, the result is empty, which MakeStateFolder refuses below.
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

TEST(MakeStateFolder, CreatesWhatIsMissingForTheUserOnly) {
  TempDir dir;
  const std::string folder = dir.File(".local/state/k58ta");
  EXPECT_TRUE(MakeStateFolder(folder));
  EXPECT_TRUE(MakeStateFolder(folder));  // there already
  for (const std::string& made : {dir.File(".local"), dir.File(".local/state"), folder}) {
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
    // The mask drops the file type bits. The parents made on the way must be private too, not just
    // the last folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
  // An ordinary file in the parent's place makes creation fail.
  TempDir::Write(dir.File("file"), "");
  EXPECT_FALSE(MakeStateFolder(dir.File("file/k58ta")));
  EXPECT_FALSE(MakeStateFolder(""));
  EXPECT_FALSE(MakeStateFolder("relative/k58ta"));
}

}  // namespace
}  // namespace k58
