// Restoring the factory settings and storing on exit under every fault at
// every line: the right box once, nothing sent after the fault, the port
// closed on exit whatever happened. A file restored from the menu keeps why
// its restore stopped.
#include <gtest/gtest.h>

#include "../settings/SettingsFixtures.h"
#include "FaultLine.h"
#include "image/ReadSettingsImage.h"
#include "shell/Closing.h"
#include "shell/SettingsFiles.h"
#include "support/RecordingMessages.h"

namespace k58 {
namespace {

sim::SimConfig Factory() { return sim::SimConfig{}; }

// The lines restoring defaults sends to a healthy adapter.
std::vector<std::string> RestoreLines() {
  sim::SimulatedAdapter adapter(Factory());
  FaultLine line(-1, Fault::Error, &adapter);
  RecordingMessages messages;
  EXPECT_TRUE(RunRestoreDefaults(line.session, messages));
  return line.device.Lines();
}

TEST(ShellFaultMatrix, RestoringDefaultsStopsAtTheFaultWithItsOwnBox) {
  const std::vector<std::string> all = RestoreLines();
  ASSERT_GT(all.size(), 100u);
  ASSERT_EQ(all[0], "AT&F");
  ASSERT_EQ(all[1], "ATI3");
  for (std::size_t position = 0; position < all.size(); ++position) {
    for (Fault fault : kFaults) {
      SCOPED_TRACE(std::string(FaultName(fault)) + " at " + all[position]);
      sim::SimulatedAdapter adapter(Factory());
      FaultLine line(static_cast<int>(position), fault, &adapter);
      line.session.image.Text("$E1") = "before";
      RecordingMessages messages;

      const bool restored = RunRestoreDefaults(line.session, messages);

      // The read-out takes an ERROR or odd text for a register as the
      // firmware lacking it; a lost answer or a lost line always fails.
      const bool tolerable = position >= 2 && (fault == Fault::Error || fault == Fault::Garbled);
      if (restored) {
        EXPECT_TRUE(tolerable);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(line.device.Lines(), all);
      } else {
        const StandardBox box =
            position < 2 ? StandardBox::AtCommandError : StandardBox::DataInitError;
        EXPECT_EQ(messages.Standard(), std::vector<StandardBox>{box});
        EXPECT_EQ(line.device.Lines(),
                  std::vector<std::string>(all.begin(), all.begin() + position + 1));
      }
      if (position < 2) {
        EXPECT_FALSE(restored);
        EXPECT_EQ(line.session.image.Text("$E1"), "before");
      }
      EXPECT_FALSE(line.session.AdapterBusy);
    }
  }
}

TEST(ShellFaultMatrix, StoringOnExitFailsWithTheBoxAndStillCloses) {
  for (Fault fault : kFaults) {
    SCOPED_TRACE(FaultName(fault));
    sim::SimulatedAdapter adapter(Factory());
    FaultLine line(0, fault, &adapter);
    RecordingMessages messages;
    messages.answers.push_back(Answer::Yes);
    RecordingHelp help;

    EXPECT_TRUE(CloseMainWindow(line.session, messages, help));

    EXPECT_EQ(messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
    EXPECT_EQ(line.device.Lines(), std::vector<std::string>{"AT$S"});
    EXPECT_FALSE(line.session.port.IsOpen());
    EXPECT_EQ(help.quits, 1);
  }
}

// The window's restore sends through its progress line; why a line failed
// and whether it went out reach the outcome past it.
TEST(ShellFaultMatrix, ARestoredFileSaysWhyItStoppedAndWhatWentOut) {
  constexpr int kFaulty = 4;
  const struct {
    Fault fault;
    CommandFailure kind;
  } cases[] = {{Fault::Error, CommandFailure::Refused},
               {Fault::Silence, CommandFailure::NoAnswer},
               {Fault::Garbled, CommandFailure::Unexpected},
               {Fault::Vanished, CommandFailure::LineLost}};
  for (const auto& c : cases) {
    SCOPED_TRACE(FaultName(c.fault));
    FaultLine line(kFaulty, c.fault);
    line.session.image = test::WritableImage("1.60");
    Backup backup;
    backup.image = line.session.image;
    // Only a dialog that differs is written: the TEL1 port's does.
    backup.present = {"$A8"};
    line.session.image.Int("$A8") = backup.image.Int("$A8") == 1 ? 0 : 1;
    int told = 0;
    const RestoreOutcome outcome =
        SendSettingsFile(line.session, backup, [&](int, int) { ++told; });
    const GroupRestore* failed = FailedGroup(outcome);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->failure, c.kind);
    EXPECT_TRUE(failed->failedLineWentOut);
    EXPECT_EQ(failed->failedLine, line.device.Lines().back());
    EXPECT_EQ(told, kFaulty + 1);
    EXPECT_FALSE(line.session.AdapterBusy);
  }
}

}  // namespace
}  // namespace k58
