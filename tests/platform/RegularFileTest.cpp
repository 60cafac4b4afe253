// The one reader of the files the programs read of their own accord: nothing
// under the name may hold the program or swamp its memory.
#include <gtest/gtest.h>

#include "platform/RegularFile.h"
#include "startup/TempDir.h"
#include "support/OddFiles.h"

namespace k58 {
namespace {

using Fault = FileOpening::Fault;

TEST(RegularFile, RefusesWhatIsNoRegularFileOfBoundedSizeAndSaysWhy) {
  constexpr std::size_t kLargest = 100;
  TempDir dir;
  const std::string path = dir.File("file");
  const struct {
    test::OddKind kind;
    Fault fault;
    std::string words;
  } cases[] = {
      {test::OddKind::Fifo, Fault::NotRegular, "not a regular file but a FIFO"},
      {test::OddKind::Folder, Fault::NotRegular, "not a regular file but a folder"},
      {test::OddKind::Oversized, Fault::TooLarge, "101 bytes, more than the 100 allowed"},
      {test::OddKind::Unreadable, Fault::Open, "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::kOddFiles[static_cast<int>(c.kind)].what);
    test::MakeOddFile(c.kind, path, kLargest);
    std::string text = "old";
    FileOpening opening;
    EXPECT_FALSE(ReadRegularFile(path, kLargest, text, opening));
    EXPECT_EQ(opening.fault, c.fault);
    EXPECT_EQ(text, "");
    EXPECT_EQ(FileFaultWords(opening, kLargest), c.words);
    EXPECT_FALSE(opening.Missing());
  }
  // A device is no file either, whatever it would give.
  std::string text;
  FileOpening opening;
  EXPECT_FALSE(ReadRegularFile("/dev/zero", kLargest, text, opening));
  EXPECT_EQ(FileFaultWords(opening, kLargest), "not a regular file but a character device");

  EXPECT_FALSE(ReadRegularFile(dir.File("none"), kLargest, text, opening));
  EXPECT_TRUE(opening.Missing());
}

TEST(RegularFile, ReadsAFileUpToTheBoundWhole) {
  TempDir dir;
  for (const std::string& content :
       {std::string(), std::string("a\0b", 3), std::string(100, 'x')}) {
    SCOPED_TRACE(content.size());
    TempDir::Write(dir.File("file"), content);
    std::string text;
    FileOpening opening;
    ASSERT_TRUE(ReadRegularFile(dir.File("file"), 100, text, opening));
    EXPECT_EQ(text, content);
    EXPECT_EQ(opening.size, content.size());
  }
}

}  // namespace
}  // namespace k58
