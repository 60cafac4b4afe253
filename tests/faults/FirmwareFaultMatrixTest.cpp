// The firmware transfer under every fault in every answer the adapter owes
// or may give: to the download command, between blocks and as its
// confirmation. The right boxes once, no block after the fault, and the
// adapter marked for a new search whatever happened.
#include <gtest/gtest.h>

#include "FirmwareFaults.h"
#include "support/TempBackups.h"
#include "firmware/Sha256.h"
#include "firmware/UpdateHistory.h"
#include "update/UpdateSelection.h"

namespace k58 {
namespace {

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
      ASSERT_TRUE(StartUpdate(session, messages, kept.backups, path,
                              [&](TransferReport& report) { return rig.Run(path, &report); }));

      const DownloadOutcome expected = ExpectedDownload(position, fault);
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
      // The history says how it ended, as k58ta's own updates do.
      std::vector<UpdateRecord> records;
      std::string error;
      ASSERT_TRUE(
          UpdateHistory(UpdateHistory::BesideBackups(kept.backups.Folder())).Read(records, error));
      ASSERT_EQ(records.size(), 1u);
      const char* result = expected.updated                     ? "ok"
                           : fault == Fault::Vanished           ? "lineLost"
                           : position > 0 && position < kBlocks ? "unexpectedAnswer"
                           : fault == Fault::Error              ? "refused"
                                                                : "noAnswer";
      EXPECT_EQ(records[0].result, result);
      EXPECT_EQ(records[0].file, path);
      EXPECT_EQ(records[0].sha256, Sha256Hex(rig.image));
      EXPECT_EQ(records[0].transferred,
                std::min(kImageSize, device.blocks.size() * kFirmwareBlockSize));
      EXPECT_EQ(records[0].backup, kept.Kept().at(0).path);
      EXPECT_EQ(records[0].after, "");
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
