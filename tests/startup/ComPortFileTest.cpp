#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TempDir.h"
#include "startup/ComPortFile.h"

namespace k58 {
namespace {

TEST(ComPortFile, ReadsTheFirstCharacterAndFallsBackToCom1) {
  const struct {
    const char* content;
    int port;
  } cases[] = {
      {"7\r\n", 7}, {"1\r\n", 1}, {"9", 9},      {"35\r\n", 3}, {"", 1},
      {"0\r\n", 1}, {"x\r\n", 1}, {" 4\r\n", 1}, {"-3\r\n", 1},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    TempDir::Write(dir.File("COMPORT.DAT"), c.content);
    EXPECT_EQ(ReadComPortFile(dir.File("COMPORT.DAT")), c.port);
  }
  EXPECT_EQ(ReadComPortFile(dir.File("missing.DAT")), 1);
}

TEST(ComPortFile, WritesTheNumberWithCrLfAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string file = dir.File("COMPORT.DAT");
  ASSERT_TRUE(WriteComPortFile(file, 3));
  EXPECT_EQ(TempDir::Read(file), "3\r\n");
  TempDir::Write(file, "9\r\nold junk that is longer\r\n");
  ASSERT_TRUE(WriteComPortFile(file, 5));
  EXPECT_EQ(TempDir::Read(file), "5\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(ComPortFile, FailedWriteKeepsTheOldContent) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  const std::string file = dir.File("COMPORT.DAT");
  TempDir::Write(file, "4\r\n");
  ::chmod(dir.Path().c_str(), 0555);
  EXPECT_FALSE(WriteComPortFile(file, 6));
  ::chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(TempDir::Read(file), "4\r\n");
}

TEST(ComPortFile, FailedWriteIntoAMissingFolderReportsFailure) {
  TempDir dir;
  EXPECT_FALSE(WriteComPortFile(dir.File("no/such/COMPORT.DAT"), 2));
}

}  // namespace
}  // namespace k58
