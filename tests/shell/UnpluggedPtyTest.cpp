// The adapter's cable is pulled while the main window is open: every command
// fails with its box, nothing hangs, and the program can still be closed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"
#include "shell/Closing.h"
#include "sim/SimServer.h"
#include "support/RecordingMessages.h"

namespace k58 {
namespace {

struct Unplugged : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    ::setenv("K58TA_COM1", server.SlavePath().c_str(), 1);
    ASSERT_TRUE(session.port.OpenPort(1));
    ASSERT_TRUE(session.port.PreparePort());
    ASSERT_TRUE(session.port.SetPortSpeed(230400));
    ASSERT_TRUE(session.port.SetWriteTimeouts(0, 10000));
    session.AdapterMode = kNormal;
    session.link.EchoOn = true;
    session.link.VerboseCodes = true;
    ASSERT_TRUE(session.link.SendCommand("AT$A8=1"));  // connected and answering
    server.Vanish();
  }
  void TearDown() override { ::unsetenv("K58TA_COM1"); }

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

}  // namespace
}  // namespace k58
