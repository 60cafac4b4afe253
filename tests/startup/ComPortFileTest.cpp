/*
 * Checks how the port number kept in COMPORT.DAT is read back and written. Reading has to end in a
 * usable number whatever lies at the path, with 1 as the fallback, and its second form also says
 * why a file could not be used. Writing has to replace the whole content or leave the old one as
 * it was. The tests work in a TempDir of their own, so the entries counted there can only come
 * from the test itself.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "TempDir.h"
#include "startup/ComPortFile.h"
#include "support/OddFiles.h"

namespace k58 {
namespace {

TEST(ComPortFile, ReadsTheFirstCharacterAndFallsBackToCom1) {
  // The digits 1 to 9 count, and nothing is skipped to reach one: "35" gives 3, while the space in
  // " 4" and the minus in "-3" already give 1.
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

TEST(ComPortFile, AnOddFileGivesCom1AndSaysWhyWithoutWaiting) {
  TempDir dir;
  const std::string file = dir.File("COMPORT.DAT");
  const char* said[] = {"not a regular file but a FIFO", "not a regular file but a folder", "",
                        "Too many levels of symbolic links"};
  for (const test::OddFile& odd : test::kOddFiles) {
    SCOPED_TRACE(odd.what);
    test::MakeOddFile(odd.kind, file, 1 << 20);
    // Starts with old text, so the kind that expects "" also proves that the call clears it.
    std::string problem = "old";
    // Only the first character counts, so a long file is no fault: here it
    // is a zero byte.
    EXPECT_EQ(ReadComPortFile(file, problem), 1);
    // The kind's value is the index, so the strings in said must keep the order of the kinds.
    EXPECT_EQ(problem, said[static_cast<int>(odd.kind)]);
  }
  // A folder or a looping link left by the last round could not be opened for writing.
  std::filesystem::remove_all(file);
  TempDir::Write(file, "7\r\n" + std::string(1 << 20, '#'));
  std::string problem;
  EXPECT_EQ(ReadComPortFile(file, problem), 7);
  EXPECT_EQ(ReadComPortFile(dir.File("missing.DAT"), problem), 1);
  EXPECT_EQ(problem, "") << "a missing file is the first start, no fault";
}

TEST(ComPortFile, WritesTheNumberWithCrLfAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string file = dir.File("COMPORT.DAT");
  ASSERT_TRUE(WriteComPortFile(file, 3));
  EXPECT_EQ(TempDir::Read(file), "3\r\n");
  // Longer than the new text, so writing over it without cutting it off would leave junk after the
  // 5.
  TempDir::Write(file, "9\r\nold junk that is longer\r\n");
  ASSERT_TRUE(WriteComPortFile(file, 5));
  EXPECT_EQ(TempDir::Read(file), "5\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(ComPortFile, FullDiskKeepsTheOldContent) {
  TempDir dir;
  const std::string file = dir.File("COMPORT.DAT");
  TempDir::Write(file, "4\r\n");
  // A file size limit of one byte fails the write as a full disk does, for
  // root too.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
  // write fail with an error.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  // Lowering only the soft limit allows it to be raised again afterwards. "6\r\n" has three bytes,
  // so it cannot fit.
  tiny.rlim_cur = 1;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  // Checked only after the limit is back, since the limit holds for the whole process and would
  // also hit a report written to a file.
  const bool written = WriteComPortFile(file, 6);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(TempDir::Read(file), "4\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    ++entries;
  EXPECT_EQ(entries, 1);  // the temporary file is gone
}

TEST(ComPortFile, FailedWriteIntoAMissingFolderReportsFailure) {
  TempDir dir;
  EXPECT_FALSE(WriteComPortFile(dir.File("no/such/COMPORT.DAT"), 2));
}

}  // namespace
}  // namespace k58
