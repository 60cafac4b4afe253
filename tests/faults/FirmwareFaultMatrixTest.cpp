// The firmware transfer under every fault in every answer the adapter owes
// or may give: to the download command, between blocks and as its
// confirmation. The right boxes once, no block after the fault, and the
// adapter marked for a new search whatever happened.
#include <gtest/gtest.h>

#include "../update/TransferRig.h"
#include "FaultLine.h"
#include "support/TempBackups.h"
#include "update/UpdateSelection.h"

namespace k58 {
namespace {

// Three blocks: 512, 512, 476 bytes.
constexpr std::size_t kImageSize = 1500;
constexpr std::size_t kBlocks = 3;

// The adapter's side with one fault. Position 0 is its answer to the
// download command, 1 and 2 the silence it keeps after the first and second
// block, 3 its confirmation after the last.
class FaultyDownload : public DownloadDevice {
 public:
  using DownloadDevice::DownloadDevice;

  void Arm(std::size_t position, Fault fault) {
    position_ = position;
    fault_ = fault;
    if (position_ == 0) {
      if (fault_ == Fault::Error) commandAnswer = "AT&#K58\r\r\nERROR\r\n";
      if (fault_ == Fault::Silence) commandAnswer.clear();
      if (fault_ == Fault::Garbled) commandAnswer = "\x85\xff+q\r\n";
      if (fault_ == Fault::Vanished) commandAnswer.clear();
    }
    if (position_ == kBlocks) {
      if (fault_ == Fault::Error) finalAnswer = "\r\nERROR\r\n";
      if (fault_ == Fault::Silence) finalAnswer.clear();
      if (fault_ == Fault::Garbled) finalAnswer = "\x85\xff+q\r\n";
      if (fault_ == Fault::Vanished) finalAnswer.clear();
    }
  }

  bool Write(const char* data, std::size_t length, std::size_t& written) override {
    if (!DownloadDevice::Write(data, length, written)) return false;
    const std::size_t answered = blocks.size();
    // What the adapter does once the line or block at this position is in.
    if (commandAt >= 0 && answered == position_ && !done_) {
      done_ = true;
      const bool betweenBlocks = position_ > 0 && position_ < kBlocks;
      if (fault_ == Fault::Vanished) Vanish();
      if (betweenBlocks && fault_ == Fault::Error) Feed("\r\nERROR\r\n");
      if (betweenBlocks && fault_ == Fault::Garbled) Feed("\x85\xff+q");
    }
    return true;
  }

 private:
  std::size_t position_ = 0;
  Fault fault_ = Fault::Error;
  bool done_ = false;
};

// What a fault at a position must lead to.
struct Outcome {
  bool updated;
  std::size_t blocks;    // blocks the adapter got
  bool commandErrorBox;  // "ATｺﾏﾝﾄﾞｴﾗｰ" before the outcome box
};

Outcome Expected(std::size_t position, Fault fault) {
  if (position == 0) {
    // Whatever the answer, only an ERROR in it stops the transfer.
    if (fault == Fault::Error) return {false, 0, true};
    if (fault == Fault::Vanished) return {false, 0, false};
    return {true, kBlocks, false};
  }
  if (position < kBlocks) {
    // The adapter owes nothing between blocks: silence is its normal state.
    if (fault == Fault::Silence) return {true, kBlocks, false};
    return {false, position, false};
  }
  return {false, kBlocks, false};
}

TEST(FirmwareFaultMatrix, TransferStopsAtTheFaultAndReportsItOnce) {
  for (std::size_t position = 0; position <= kBlocks; ++position) {
    for (Fault fault : kFaults) {
      SCOPED_TRACE(std::string(FaultName(fault)) + " at answer " + std::to_string(position));
      TransferRigWith<FaultyDownload> rig;
      rig.device.Arm(position, fault);
      const std::string path = rig.ImageFile(kImageSize);
      rig.messages.answers.push_back(Answer::Ok);
      Session& session = rig.session;
      RecordingMessages& messages = rig.messages;
      FaultyDownload& device = rig.device;

      TempBackups kept;
      ASSERT_TRUE(
          StartUpdate(session, messages, kept.backups, path, [&] { return rig.Run(path); }));

      const Outcome expected = Expected(position, fault);
      using Kind = RecordingMessages::Box::Kind;
      std::vector<Kind> boxes;
      for (const auto& box : messages.shown) boxes.push_back(box.kind);
      std::vector<Kind> expectedBoxes{Kind::Question};
      if (expected.commandErrorBox) expectedBoxes.push_back(Kind::Standard);
      expectedBoxes.push_back(expected.updated ? Kind::Information : Kind::Warning);
      EXPECT_EQ(boxes, expectedBoxes);
      if (expected.commandErrorBox) {
        EXPECT_EQ(messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
      }

      EXPECT_EQ(device.blocks.size(), expected.blocks);
      // Nothing after the block the fault followed.
      EXPECT_EQ(device.Written(),
                "AT&#K58\r" + rig.image.substr(
                                  0, std::min(kImageSize, expected.blocks * kFirmwareBlockSize)));
      // The next start searches the adapter anew, whatever happened.
      EXPECT_EQ(session.AdapterMode, kUpdateIncomplete);
      EXPECT_FALSE(session.AdapterBusy);
      // A silent adapter is given up on after its wait, never waited for
      // without end.
      EXPECT_LT(rig.clock.Elapsed(), 60.0);
    }
  }
}

}  // namespace
}  // namespace k58
