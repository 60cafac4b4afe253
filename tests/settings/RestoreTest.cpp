// The restore as a plan of command lines, without a line: which rows a
// target's firmware skips and where a refused command leaves the rest.
#include <gtest/gtest.h>

#include "SettingsFixtures.h"
#include "settings/MemoryControls.h"
#include "settings/Restore.h"
#include "support/RecordingSender.h"

namespace k58 {
namespace {

// The command a row sends from an image as its dialog loads it.
std::string CommandOf(const SettingsGroup& group, const WriterRow& row, SettingsImage image) {
  MemoryControls controls(group.form.layout());
  group.load(image, controls);
  StoreRow(row, controls, image);
  return RowCommand(row, image);
}

TEST(Restore, ANewerBackupOnOlderFirmwareSkipsExactlyTheGatedRows) {
  const SettingsImage backup = test::WritableImage("1.60");
  const SettingsImage target = test::WritableImage("1.00");
  RecordingSender sender;
  const RestoreOutcome outcome = Restore(backup, target, sender);
  ASSERT_TRUE(outcome.ok);
  ASSERT_EQ(outcome.groups.size(), SettingsGroups().size());

  std::size_t skippedRows = 0;
  for (std::size_t g = 0; g < outcome.groups.size(); ++g) {
    const SettingsGroup& group = SettingsGroups()[g];
    const GroupRestore& done = outcome.groups[g];
    SCOPED_TRACE(std::string(group.form.formName));
    EXPECT_EQ(done.group, &group);
    EXPECT_TRUE(done.started);
    EXPECT_FALSE(done.failed);
    std::vector<const WriterRow*> gated;
    for (const WriterRow& row : group.rows()) {
      if (row.gate > 1.0f) gated.push_back(&row);
    }
    EXPECT_EQ(done.skipped, gated);
    SettingsImage work = backup;
    work.RomVersion = target.RomVersion;
    for (const WriterRow* row : gated) {
      const std::string command = CommandOf(group, *row, work);
      EXPECT_EQ(std::count(done.sent.begin(), done.sent.end(), command), 0) << command;
    }
    skippedRows += gated.size();
  }
  EXPECT_GT(skippedRows, 0u);
  EXPECT_EQ(RestoreCommandCount(backup, target), static_cast<int>(sender.lines.size()));
}

TEST(Restore, StopsAtTheRefusedCommandAndLeavesTheLaterDialogsUnwritten) {
  const SettingsImage backup = test::WritableImage("1.60");
  const SettingsImage target = test::WritableImage("1.60");
  RecordingSender all;
  const std::size_t firstOfSecond = Restore(backup, target, all).groups[0].sent.size();
  ASSERT_LT(firstOfSecond + 2, all.lines.size());

  RecordingSender sender;
  sender.failOn = all.lines[firstOfSecond + 2];  // the third line of the second dialog
  const RestoreOutcome outcome = Restore(backup, target, sender);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(sender.lines.size(), firstOfSecond + 3);
  EXPECT_TRUE(outcome.groups[1].failed);
  EXPECT_EQ(outcome.groups[1].sent.back(), sender.failOn);
  for (std::size_t g = 2; g < outcome.groups.size(); ++g) {
    EXPECT_FALSE(outcome.groups[g].started);
    EXPECT_TRUE(outcome.groups[g].sent.empty());
  }
}

}  // namespace
}  // namespace k58
