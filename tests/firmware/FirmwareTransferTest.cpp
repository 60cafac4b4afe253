#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TransferRig.h"
#include "support/OddFiles.h"
#include "firmware/FirmwareFile.h"

namespace k58 {
namespace {

TEST(FirmwareTransfer, SendsTheFileInBlocksAnnouncingEachWithItsPercentage) {
  const struct {
    std::size_t size;
    std::vector<std::size_t> blocks;
    std::vector<std::string> percents;
  } cases[] = {
      {512, {512}, {" 0"}},
      {513, {512, 1}, {" 0", " 100"}},
      {1024, {512, 512}, {" 0", " 50"}},
      {1000, {512, 488}, {" 0", " 51"}},
      {100, {100}, {" 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    TransferRig rig;
    EXPECT_TRUE(rig.Run(rig.ImageFile(c.size)));
    std::vector<std::size_t> sizes;
    for (const auto& b : rig.device.blocks) sizes.push_back(b.bytes.size());
    EXPECT_EQ(sizes, c.blocks);
    EXPECT_EQ(rig.view.percents, c.percents);
    EXPECT_EQ(rig.Sent(), rig.image);
    EXPECT_EQ(rig.device.Lines().front(), "AT&#K58");
    EXPECT_EQ(rig.session.AdapterMode, kNormal);
    EXPECT_TRUE(rig.messages.shown.empty());
    using Status = std::pair<std::string, bool>;
    EXPECT_EQ(rig.view.statuses,
              (std::vector<Status>{{kReadingStatus, false}, {kSendingStatus, true}}));
  }
}

TEST(FirmwareTransfer, EachBlockIsOneWriteAfterAPauseAndAPassOfEvents) {
  TransferRig rig;
  const std::string path = rig.ImageFile(1500);
  int passesBeforeBlocks = -1;
  rig.events.hook = [&](int call) {
    if (rig.device.blocks.empty()) passesBeforeBlocks = call;
  };
  ASSERT_TRUE(rig.Run(path));
  // Two passes around reading the file, one before the command, one per block.
  EXPECT_EQ(rig.events.Calls(), 3 + 3);
  EXPECT_EQ(passesBeforeBlocks, 4);
  const auto& sizes = rig.device.WriteSizes();
  EXPECT_EQ(std::vector<std::size_t>(sizes.end() - 3, sizes.end()),
            (std::vector<std::size_t>{512, 512, 476}));
  for (std::size_t i = 1; i < rig.device.blocks.size(); ++i)
    EXPECT_NEAR(rig.device.blocks[i].at - rig.device.blocks[i - 1].at, 0.05, 1e-9);
  // Writes wait as long as flow control holds them back.
  EXPECT_EQ(rig.device.WriteMultiplierMs(), 100000u);
  EXPECT_EQ(rig.device.WriteConstantMs(), 2147483647u);
}

TEST(FirmwareTransfer, FirstBlockFollowsTheAnswerByFifteenSecondsWhateverTheAnswer) {
  for (const std::string answer : {"AT&#K58\r\r\nOK\r\n", "", "garbage without a code"}) {
    SCOPED_TRACE(answer);
    TransferRig rig;
    rig.device.commandAnswer = answer;
    ASSERT_TRUE(rig.Run(rig.ImageFile(600)));
    ASSERT_EQ(rig.device.blocks.size(), 2u);
    const double answered = rig.device.commandAt + 0.1;
    const double wait = rig.device.blocks[0].at - answered;
    EXPECT_GE(wait, 15.0);
    // The second of silence that ends the answer, the whole-second rounding
    // and the pause before the block come on top, nothing more.
    EXPECT_LE(wait, 18.0);
  }
}

// The wait is counted down once a second on the program's clock, from 15 to
// 1, while the status still says the file is being read; the last second
// shown is the last before the first block.
TEST(FirmwareTransfer, CountsDownTheAdaptersFifteenSecondsOnItsClock) {
  TransferRig rig;
  ASSERT_TRUE(rig.Run(rig.ImageFile(600)));
  const auto& left = rig.view.secondsLeft;
  ASSERT_EQ(left.size(), 15u);
  for (std::size_t i = 0; i < left.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(left[i].first, 15 - static_cast<int>(i));
    if (i > 0) {
      EXPECT_GT(left[i].second - left[i - 1].second, 0.5);
      EXPECT_LT(left[i].second - left[i - 1].second, 1.5);
    }
  }
  EXPECT_LT(left.front().second, rig.device.commandAt + 2.0);  // the answer's silence first
  EXPECT_LT(rig.device.blocks.front().at - left.back().second, 1.5);
  ASSERT_GE(rig.view.statuses.size(), 2u);
  EXPECT_EQ(rig.view.statuses[0].first, kReadingStatus);
  EXPECT_EQ(rig.view.statuses[1].first, kSendingStatus);
  EXPECT_EQ(SecondsLeftText(15), "送信開始まで あと 15 秒");
}

TEST(FirmwareTransfer, ErrorInTheAnswerToTheCommandSendsNoData) {
  for (const std::string answer : {"AT&#K58\r\r\nERROR\r\n", "\r\nERROR\r\n", "xxERRORxx"}) {
    SCOPED_TRACE(answer);
    TransferRig rig;
    rig.device.commandAnswer = answer;
    EXPECT_FALSE(rig.Run(rig.ImageFile(2048)));
    EXPECT_TRUE(rig.device.blocks.empty());
    EXPECT_EQ(rig.device.Lines(), std::vector<std::string>{"AT&#K58"});
    EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
    EXPECT_EQ(rig.session.AdapterMode, kNormal);
    EXPECT_LT(rig.clock.Elapsed(), 5.0);  // no 15-second wait either
  }
}

TEST(FirmwareTransfer, CommandThatCannotBeWrittenShowsTheCommandError) {
  TransferRig rig;
  const std::string path = rig.ImageFile(1024);
  rig.device.FailWrites = true;
  EXPECT_FALSE(rig.Run(path));
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  EXPECT_TRUE(rig.device.blocks.empty());
}

TEST(FirmwareTransfer, AByteFromTheAdapterBetweenBlocksEndsItBeforeTheNextBlock) {
  for (int after : {1, 3}) {
    SCOPED_TRACE(after);
    TransferRig rig;
    rig.device.noiseAfterBlock = after;
    EXPECT_FALSE(rig.Run(rig.ImageFile(4 * 512 + 10)));
    EXPECT_EQ(rig.device.blocks.size(), static_cast<std::size_t>(after));
    EXPECT_EQ(rig.view.percents.size(), static_cast<std::size_t>(after));
    // The failure box is the selection dialog's; the transfer shows none.
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(rig.session.AdapterMode, kUpdateIncomplete);
  }
}

TEST(FirmwareTransfer, ConfirmationMustComeWithinTenSecondsOfTheLastBlock) {
  const struct {
    double delay;
    std::string answer;
    bool succeeds;
  } cases[] = {
      {9.0, "\r\nOK\r\n", true},     {12.0, "\r\nOK\r\n", false}, {0.5, "0\r", true},
      {0.5, "\r\nERROR\r\n", false}, {0.5, "\r\n4\r", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delay << " s, " << c.answer);
    TransferRig rig;
    rig.device.finalDelaySeconds = c.delay;
    rig.device.finalAnswer = c.answer;
    if (c.answer == "0\r") rig.device.commandAnswer = "AT&#K58\r0\r";
    EXPECT_EQ(rig.Run(rig.ImageFile(700)), c.succeeds);
    EXPECT_EQ(rig.device.blocks.size(), 2u);
    EXPECT_EQ(rig.session.AdapterMode, c.succeeds ? kNormal : kUpdateIncomplete);
    EXPECT_TRUE(rig.messages.shown.empty());
  }
}

TEST(FirmwareTransfer, BlockThatCannotBeWrittenFails) {
  TransferRig rig;
  const std::string path = rig.ImageFile(2048);
  rig.device.AcceptBytes = std::string("AT&#K58\r").size() + 512 + 100;
  EXPECT_FALSE(rig.Run(path));
  EXPECT_EQ(rig.device.blocks.size(), 2u);  // the second went out short
  EXPECT_EQ(rig.session.AdapterMode, kUpdateIncomplete);
}

// The file is read whole before the adapter hears anything: a file that
// cannot be read leaves the adapter alone.
TEST(FirmwareTransfer, UnreadableFileShowsTheFileErrorAndSendsNothing) {
  TransferRig rig;
  const std::string fifo = rig.dir.File("pipe.BIN");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> paths = {
      rig.dir.File("gone.BIN"),   // chosen, then deleted
      rig.dir.File("empty.BIN"),  // emptied since it was chosen: no block would follow
      rig.dir.Path().string(),    // a directory
      "/dev/null",                // a device
      fifo,
      "/proc/self/status",  // says it is empty, yet has content: not read whole
      "",
  };
  TempDir::Write(rig.dir.File("empty.BIN"), "");
  const std::string locked = rig.dir.File("locked.BIN");
  TempDir::Write(locked, std::string(1000, 'x'));
  ::chmod(locked.c_str(), 0);
  if (::geteuid() != 0) paths.push_back(locked);  // root reads it anyway

  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    TransferRig one;
    EXPECT_FALSE(one.Run(path));
    EXPECT_EQ(one.messages.Standard(), std::vector<StandardBox>{StandardBox::FileReadError});
    EXPECT_EQ(one.device.Written(), "");
    EXPECT_EQ(one.session.AdapterMode, kNormal);
  }
}

TEST(FirmwareFile, ReadsEveryByteOfTheFile) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 70000; ++i) content += static_cast<char>(i % 256);
  content += std::string("\0\r\n\x1a", 4);
  const std::string path = dir.File("a.bin");
  TempDir::Write(path, content);
  std::string image = "old";
  ASSERT_TRUE(ReadFirmwareFile(path, image));
  EXPECT_EQ(image, content);
  // No byte: nothing would follow the download command.
  TempDir::Write(path, "");
  std::string why;
  EXPECT_FALSE(ReadFirmwareFile(path, image, &why));
  EXPECT_EQ(why, "empty: it holds no byte");
  EXPECT_EQ(image, "");
  EXPECT_FALSE(ReadFirmwareFile(dir.File("none"), image, &why));
  EXPECT_EQ(why, "No such file or directory");
  EXPECT_EQ(image, "");
  // Nothing under the name may hold the window or fill memory.
  for (const test::OddFile& odd : test::kOddFiles) {
    SCOPED_TRACE(odd.what);
    test::MakeOddFile(odd.kind, path, kLargestFirmware);
    image = "old";
    EXPECT_FALSE(ReadFirmwareFile(path, image));
    EXPECT_EQ(image, "");
  }
}

}  // namespace
}  // namespace k58
