// What k58ta says of a restore: the rows a target's firmware skipped, named,
// and where a refused command left the dialogs.
#include <gtest/gtest.h>

#include "../settings/RestoreFixtures.h"
#include "CliFixtures.h"
#include "cli/SettingsReport.h"
#include "settings/Restore.h"
#include "support/RecordingSender.h"

namespace k58 {
namespace {

// Each test gets a RestoreOutcome from Restore through a RecordingSender and looks for phrases in
// the text that cli::RestoreReport makes of it. The sender can be told to fail on one line, which
// sets where the outcome stops and which dialogs stay unwritten. Expected captions and register
// names come mostly from the settings tables and the outcome itself, so the checks follow changes
// to those tables.
TEST(RestoreReport, NamesTheRowsOlderFirmwareSkipsAndNoOther) {
  RecordingSender sender;
  const RestoreOutcome outcome =
      Restore(test::WritableImage("1.60"), test::WritableImage("1.00"), sender);
  ASSERT_TRUE(outcome.ok);

  const std::string report = cli::RestoreReport(outcome, 1.0f, cli::Language::English, "COM1");
  EXPECT_NE(report.find("skipped, firmware 1.00 lacks it: "), std::string::npos) << report;
  // Counts the rows checked, since a restore that skipped none would pass the loop without testing
  // anything.
  std::size_t skipped = 0;
  for (const GroupRestore& done : outcome.groups) {
    for (const WriterRow* row : done.skipped) {
      EXPECT_NE(report.find("(" + std::string(row->reg) + ")"), std::string::npos) << row->reg;
      ++skipped;
    }
  }
  EXPECT_GT(skipped, 0u);
  // The loop looks only for the register in brackets; this literal also pins the caption in front
  // of it.
  EXPECT_NE(report.find("発信規制 ($A19)"), std::string::npos) << report;
  EXPECT_EQ(report.find("($A8)"), std::string::npos) << "a row the target has listed as skipped";
}

// Why the line failed, in the report's words, and how many went before it.
TEST(RestoreReport, SaysWhyTheLineFailedAndCountsOnlyTheLinesTheAdapterTook) {
  const SettingsImage backup = test::WritableImage("1.60");
  // The image serves as both backup and target. Failing on the third line leaves two accepted in
  // that dialog, the 2 expected below.
  const std::string third = test::ThirdLineOfSecondDialog(backup, backup).line;
  ASSERT_FALSE(third.empty());
  const struct {
    CommandFailure failure;
    // Tells apart the two LineLost cases, whose wording depends on whether the line had gone out.
    bool wentOut;
    std::string words;
  } cases[] = {
      {CommandFailure::Refused, true, "the adapter refused " + third},
      {CommandFailure::NoAnswer, true, "no answer to " + third + " from the adapter"},
      {CommandFailure::Unexpected, true, "the answer to " + third + " is not framed"},
      {CommandFailure::LineLost, false,
       "the line to the adapter on COM1 was lost while sending " + third +
           ": the adapter may not have received it"},
      {CommandFailure::LineLost, true,
       "the line to the adapter on COM1 was lost after " + third + " went out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    RecordingSender sender;
    sender.failOn = third;
    sender.failure = c.failure;
    sender.failedLineWentOut = c.wentOut;
    const RestoreOutcome outcome = Restore(backup, backup, sender);
    const std::string report = cli::RestoreReport(outcome, 1.6f, cli::Language::English, "COM1");
    // Index 1 is the second dialog. The count restarts with each dialog, so neither the first
    // dialog's lines nor the failed line is in the 2.
    EXPECT_NE(report.find(DialogCaption(SettingsGroups()[1]) +
                          ": 2 of its commands accepted, then " + c.words),
              std::string::npos)
        << report;
    // What k58ta says on standard error and in the error document.
    EXPECT_TRUE(
        cli::RestoreFailureText(outcome, cli::Language::English, "COM1").starts_with(c.words));
  }
}

using RestoreReportRefused = test::RefusedAtTheSecondDialogsThirdLine;

TEST_F(RestoreReportRefused, SaysWhereARefusedCommandStoppedAndWhatWasNotWritten) {
  ASSERT_FALSE(outcome.ok);

  const std::string report = cli::RestoreReport(outcome, 1.6f, cli::Language::English, "COM1");
  EXPECT_NE(report.find(DialogCaption(SettingsGroups()[1]) +
                        ": 2 of its commands accepted, "
                        "then the adapter refused " +
                        sender.failOn),
            std::string::npos)
      << report;
  // Index 2 is the dialog right after the one that stopped, so none of its lines was tried.
  EXPECT_NE(report.find(DialogCaption(SettingsGroups()[2]) + ": not written"), std::string::npos)
      << report;
}

}  // namespace
}  // namespace k58
