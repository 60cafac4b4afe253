// The one reader of the files the programs read of their own accord: nothing
// under the name may hold the program or swamp its memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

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

// A file the programs write (the trace) follows the same rule: a FIFO, read
// or not, a device or a folder is refused at once with the reason, and
// nothing but a regular file is emptied.
TEST(RegularFile, WritesOnlyARegularFileMadeForItsOwnerAndRefusesTheRestAtOnce) {
  TempDir dir;
  const std::string path = dir.File("trace");
  const struct {
    test::OddKind kind;
    std::string words;
  } cases[] = {
      {test::OddKind::Fifo, "not a regular file but a FIFO"},
      {test::OddKind::Folder, "not a regular file but a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    test::MakeOddFile(c.kind, path, 0);
    FileOpening opening;
    EXPECT_EQ(CreateRegularFile(path, opening), -1);
    EXPECT_EQ(FileFaultWords(opening, 0), c.words);
  }
  // A FIFO that someone reads opens for writing at once: it is still no file.
  std::filesystem::remove_all(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FileOpening opening;
  EXPECT_EQ(CreateRegularFile(path, opening), -1);
  EXPECT_EQ(FileFaultWords(opening, 0), "not a regular file but a FIFO");
  ::close(reader);
  EXPECT_EQ(CreateRegularFile("/dev/null", opening), -1);
  EXPECT_EQ(FileFaultWords(opening, 0), "not a regular file but a character device");
  EXPECT_EQ(CreateRegularFile(dir.File("none/trace"), opening), -1);
  EXPECT_EQ(FileFaultWords(opening, 0), std::strerror(ENOENT));

  // A regular file is emptied, a new one is its owner's alone.
  const std::string old = dir.File("old");
  TempDir::Write(old, "an older trace");
  for (const std::string& file : {old, dir.File("new")}) {
    const int fd = CreateRegularFile(file, opening);
    ASSERT_GE(fd, 0) << FileFaultWords(opening, 0);
    ::close(fd);
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
  }
  EXPECT_EQ(std::filesystem::status(dir.File("new")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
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
