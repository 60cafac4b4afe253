// The files written whole or not at all leave nothing behind when the program
// is ended by a signal while one is being written.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "SettingsFixtures.h"
#include "settings/FileIo.h"

namespace k58 {
namespace {

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class TemporariesOnSignal : public ::testing::Test {
 protected:
  // Each case runs in a child of its own, which the signal ends.
  TemporariesOnSignal() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  test::TempFolder temp;
};

TEST_F(TemporariesOnSignal, ANewFileIsRemovedAndTheProgramEndsAsTheSignalWouldEndIt) {
  const std::string target = temp.File("settings.json");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(
        {
          RemoveTemporariesOnSignal();
          NewFile file;
          std::string error;
          if (!file.Create(target, error) || FilesIn(temp.File("")).size() != 1) std::_Exit(1);
          std::raise(signal);
          std::_Exit(2);
        },
        ::testing::KilledBySignal(signal), "");
    EXPECT_TRUE(FilesIn(temp.File("")).empty());
  }
}

// In the child: the signal comes once the text is in the hidden file.
[[noreturn]] void SignalWhileABackupIsWritten(const std::string& folder) {
  RemoveTemporariesOnSignal();
  const auto name = [&](int) {
    if (FilesIn(folder).size() != 1) std::_Exit(1);
    std::raise(SIGTERM);
    return std::string("backup.json");
  };
  std::string path, error;
  WriteUnderFreeName(folder, name, "{}", path, error);
  std::_Exit(2);
}

TEST_F(TemporariesOnSignal, TheHiddenFileOfABackupBeingWrittenIsRemoved) {
  const std::string folder = temp.File("");
  EXPECT_EXIT(SignalWhileABackupIsWritten(folder), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(TemporariesOnSignal, ASignalTheProgramIgnoresStaysIgnored) {
  const std::string target = temp.File("settings.json");
  EXPECT_EXIT(
      {
        std::signal(SIGTERM, SIG_IGN);
        RemoveTemporariesOnSignal();
        NewFile file;
        std::string error;
        file.Create(target, error);
        std::raise(SIGTERM);
        std::_Exit(FilesIn(temp.File("")).size() == 1 ? 3 : 1);
      },
      ::testing::ExitedWithCode(3), "");
  // Ended normally, the child removed its file as it went.
  EXPECT_TRUE(FilesIn(temp.File("")).empty());
}

}  // namespace
}  // namespace k58
