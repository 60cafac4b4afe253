// What k58ta says of a restore: the rows a target's firmware skipped, named,
// and where a refused command left the dialogs.
#include <gtest/gtest.h>

#include "CliFixtures.h"
#include "cli/SettingsReport.h"
#include "settings/Restore.h"
#include "support/RecordingSender.h"

namespace k58 {
namespace {

TEST(RestoreReport, NamesTheRowsOlderFirmwareSkipsAndNoOther) {
  RecordingSender sender;
  const RestoreOutcome outcome =
      Restore(test::WritableImage("1.60"), test::WritableImage("1.00"), sender);
  ASSERT_TRUE(outcome.ok);

  const std::string report = cli::RestoreReport(outcome, 1.0f, cli::Language::English, "COM1");
  EXPECT_NE(report.find("skipped, firmware 1.00 lacks it: "), std::string::npos) << report;
  std::size_t skipped = 0;
  for (const GroupRestore& done : outcome.groups) {
    for (const WriterRow* row : done.skipped) {
      EXPECT_NE(report.find("(" + std::string(row->reg) + ")"), std::string::npos) << row->reg;
      ++skipped;
    }
  }
  EXPECT_GT(skipped, 0u);
  EXPECT_NE(report.find("発信規制 ($A19)"), std::string::npos) << report;
  EXPECT_EQ(report.find("($A8)"), std::string::npos) << "a row the target has listed as skipped";
}

TEST(RestoreReport, SaysWhereARefusedCommandStoppedAndWhatWasNotWritten) {
  const SettingsImage backup = test::WritableImage("1.60");
  const SettingsImage target = test::WritableImage("1.60");
  RecordingSender all;
  const std::size_t firstOfSecond = Restore(backup, target, all).groups[0].sent.size();
  ASSERT_LT(firstOfSecond + 2, all.lines.size());
  RecordingSender sender;
  sender.failOn = all.lines[firstOfSecond + 2];  // the third line of the second dialog
  const RestoreOutcome outcome = Restore(backup, target, sender);
  ASSERT_FALSE(outcome.ok);

  const std::string report = cli::RestoreReport(outcome, 1.6f, cli::Language::English, "COM1");
  EXPECT_NE(report.find(DialogCaption(SettingsGroups()[1]) +
                        ": 2 of its commands accepted, "
                        "then the adapter refused " +
                        sender.failOn),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(DialogCaption(SettingsGroups()[2]) + ": not written"), std::string::npos)
      << report;
}

}  // namespace
}  // namespace k58
