// The adapter's cable is pulled while the main window is open: every command
// fails with its box, nothing hangs, and the program can still be closed.
#include <gtest/gtest.h>

#include <filesystem>

#include "../startup/TempDir.h"
#include "image/ReadSettingsImage.h"
#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"
#include "settings/MemoryControls.h"
#include "settings/TelPortLayout.h"
#include "settings/TelPortSettings.h"
#include "shell/Closing.h"
#include "sim/SimLink.h"
#include "sim/SimServer.h"
#include "support/RecordingMessages.h"
#include "support/SimLine.h"

namespace k58 {
namespace {

// The adapter's line opened and set up as start-up leaves it for the default
// adapter.
void Connect(Session& session, const std::string& line) {
  ASSERT_TRUE(session.port.OpenDevice(line));
  ASSERT_TRUE(session.port.PreparePort());
  ASSERT_TRUE(session.port.SetPortSpeed(230400));
  ASSERT_TRUE(session.port.SetWriteTimeouts(0, 10000));
  session.AdapterMode = kNormal;
  session.link.EchoOn = true;
  session.link.VerboseCodes = true;
}

// The cable pulled as the system shows it: the adapter goes, and with it the
// stable name that led to its line. The pty's own name must not stay in
// the port's way: the kernel gives the number to the next pty opened, very
// likely another test's adapter, and the port would reopen onto that one.
void Unplug(sim::SimServer& adapter, const std::string& link) {
  adapter.Vanish();
  std::filesystem::remove(link);
}

struct Unplugged : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    std::string error;
    ASSERT_TRUE(sim::MakeSlaveLink(link, server.SlavePath(), error)) << error;
    ASSERT_NO_FATAL_FAILURE(Connect(session, link));
    ASSERT_TRUE(session.link.SendCommand("AT$A8=1"));  // connected and answering
    Unplug(server, link);
  }

  TempDir dir;
  const std::string link = dir.File("ta");
  sim::SimServer server{sim::SimConfig{}};
  TermiosDevice device;
  SystemClock clock;
  NoEventPump events;
  Session session{device, clock, events};
  RecordingMessages messages;
  RecordingHelp help;
};

TEST_F(Unplugged, StoringAtExitFailsWithTheBoxAndTheProgramStillEnds) {
  messages.answers = {Answer::Yes};
  EXPECT_TRUE(CloseMainWindow(session, messages, help));
  EXPECT_EQ(messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  EXPECT_FALSE(session.port.IsOpen());
  EXPECT_EQ(help.quits, 1);
}

TEST_F(Unplugged, RestoringDefaultsFailsWithTheBox) {
  EXPECT_FALSE(RunRestoreDefaults(session, messages));
  EXPECT_EQ(messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  messages.answers = {Answer::No};
  EXPECT_TRUE(CloseMainWindow(session, messages, help));
}

// The adapter goes away and comes back on the same link (a cable pulled and
// plugged in again, which the kernel may give another device): the next
// dialog write reaches the adapter that is there now, and so does the store
// at exit.
TEST(Replugged, TheNextDialogWriteAndTheStoreReachTheAdapterThatCameBack) {
  TempDir dir;
  const std::string link = dir.File("ta");
  std::string error;
  sim::SimServer first{sim::SimConfig{}};
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(sim::MakeSlaveLink(link, first.SlavePath(), error)) << error;

  TermiosDevice device;
  UnpausedClock clock;
  NoEventPump events;
  Session session{device, clock, events};
  ASSERT_NO_FATAL_FAILURE(Connect(session, link));
  ASSERT_TRUE(ReadSettingsImage(session.link, session.image));

  MemoryControls controls(TelPortLayout());
  LoadTelPortSettings(1, session.image, controls);
  controls.Select("Option2", 1);
  first.ClearTranscript();
  ASSERT_TRUE(WriteTelPortSettings(1, controls, session.image, session.link));
  const std::vector<std::string> lines = first.Transcript();
  ASSERT_FALSE(lines.empty());

  Unplug(first, link);
  // While it is away the write fails, and the dead device is not held.
  EXPECT_FALSE(WriteTelPortSettings(1, controls, session.image, session.link));
  EXPECT_FALSE(session.port.IsOpen());
  EXPECT_TRUE(session.port.DeviceVanished());

  sim::SimServer second{sim::SimConfig{}};
  ASSERT_TRUE(second.Start());
  ASSERT_TRUE(sim::MakeSlaveLink(link, second.SlavePath(), error)) << error;
  EXPECT_TRUE(WriteTelPortSettings(1, controls, session.image, session.link));
  EXPECT_EQ(second.Transcript(), lines);

  RecordingMessages messages;
  RecordingHelp help;
  messages.answers = {Answer::Yes};
  EXPECT_TRUE(CloseMainWindow(session, messages, help));
  EXPECT_TRUE(messages.Standard().empty());
  ASSERT_FALSE(second.Transcript().empty());
  EXPECT_EQ(second.Transcript().back(), "AT$S");
}

}  // namespace
}  // namespace k58
