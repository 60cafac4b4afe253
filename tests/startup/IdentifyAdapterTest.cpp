/*
 * Runs IdentifyAdapter against a scripted device on a virtual clock, so pauses are scripted rather
 * than waited for. Each test builds a Rig, sets what the device answers or how it fails, makes the
 * call and checks the result together with the state left in the session. The result alone says
 * too little: a call can fail and still have recorded the adapter mode.
 */
#include <gtest/gtest.h>

#include <string>

#include "startup/IdentifyAdapter.h"
#include "support/HookEventPump.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

// Declaration order matters: `device` is built from `clock` and `session` from all three, and
// members are initialised in the order they are declared.
struct Rig {
  Rig() {
    device.Open("/dev/test");
    device.SetSpeed(57600);
  }
  VirtualClock clock;
  ScriptedDevice device{clock};
  HookEventPump events;
  Session session{device, clock, events};
};

const std::string kEcho = "ATI3\r";
const std::string kInfo = "\r\nATI3 = ROM Version V1.40\r\n";
const std::string kUnfinished = "\r\nATI3 = ROM Version V0.00\r\n";

struct Case {
  const char* name;
  std::string answer;
  bool echoBefore;  // EchoOn before the call
  bool ok;
  int mode;  // AdapterMode after
  bool echo;
  bool verbose;
};

// AdapterMode starts at 7 (no real mode) so "unchanged" is visible.
constexpr int kUnchanged = 7;

TEST(IdentifyAdapter, JudgesEachFramingOfTheAnswer) {
  // A recognised version sets the mode even if the final code then fails the call. For V0.00 the
  // final code does not matter. VerboseCodes ends up false only where a recognised answer closes
  // with "0\r"; a "4\r" leaves it true.
  const Case cases[] = {
      {"echo off, word codes", kInfo + "\r\nOK\r\n", true, true, kNormal, false, true},
      {"echo on, digit codes", kEcho + kInfo + "0\r", false, true, kNormal, true, false},
      {"echo on, word codes", kEcho + kInfo + "\r\nOK\r\n", false, true, kNormal, true, true},
      {"echo off, digit codes", kInfo + "0\r", true, true, kNormal, false, false},
      {"version but ERROR", kInfo + "\r\nERROR\r\n", false, false, kNormal, false, true},
      {"version but digit error", kEcho + kInfo + "4\r", false, false, kNormal, true, true},
      {"no CR LF before ATI3 =", kEcho + "ATI3 = ROM Version V1.40\r\n0\r", false, false,
       kUnchanged, true, true},
      {"unfinished update, word codes", kUnfinished + "\r\nOK\r\n", false, true, kUpdateIncomplete,
       false, true},
      {"unfinished update whatever the code", kEcho + kUnfinished + "\r\nERROR\r\n", false, true,
       kUpdateIncomplete, true, true},
      {"unfinished update without final code", kUnfinished, false, true, kUpdateIncomplete, false,
       true},
      {"answer not ended by CR or LF", kInfo + "\r\nOK", false, false, kNormal, false, true},
      {"garbage", "\r\nNO CARRIER\r\n", false, false, kUnchanged, false, true},
      {"short answer keeps the echo flag", "OK\r", true, false, kUnchanged, true, true},
      {"silence keeps the echo flag", "", true, false, kUnchanged, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.session.AdapterMode = kUnchanged;
    rig.session.link.EchoOn = c.echoBefore;
    // Starts false, so a true afterwards was set by the call.
    rig.session.link.VerboseCodes = false;
    rig.device.responder = [&](const std::string&) { return c.answer; };
    EXPECT_EQ(IdentifyAdapter(rig.session), c.ok);
    EXPECT_EQ(rig.session.AdapterMode, c.mode);
    EXPECT_EQ(rig.session.link.EchoOn, c.echo);
    EXPECT_EQ(rig.session.link.VerboseCodes, c.verbose);
    // Exactly one command goes out, with no retry after a bad answer or silence.
    EXPECT_EQ(rig.device.Written(), "ATI3\r");
  }
}

TEST(IdentifyAdapter, WaitsForTwoSecondsOfSilenceAfterTheLastByte) {
  Rig rig;
  // The final code comes late, after a pause shorter than the silence limit.
  rig.device.responder = [&](const std::string&) {
    rig.device.Feed(kInfo, 0.1);
    rig.device.Feed("\r\nOK\r\n", 1.9);
    // The answer was queued by Feed above, so the responder itself adds nothing.
    return std::string();
  };
  EXPECT_TRUE(IdentifyAdapter(rig.session));
  EXPECT_TRUE(rig.session.link.VerboseCodes);
  // The late code was read as part of this answer and is not left for the next command.
  EXPECT_EQ(rig.device.Queued(), 0u);
}

TEST(IdentifyAdapter, DiscardsWhatArrivedBeforeTheCommand) {
  Rig rig;
  // Queued before the command goes out; if it were kept, it would stand in front of the
  // information.
  rig.device.Feed("\r\nRING\r\n");
  rig.device.responder = [](const std::string&) { return kInfo + "\r\nOK\r\n"; };
  EXPECT_TRUE(IdentifyAdapter(rig.session));
  EXPECT_FALSE(rig.session.link.EchoOn);
}

TEST(IdentifyAdapter, FailedWriteMeansNotConnected) {
  Rig rig;
  rig.session.AdapterMode = kNormal;
  rig.device.FailWrites = true;
  EXPECT_FALSE(IdentifyAdapter(rig.session));
  // A failed write changes the mode, unlike silence, which leaves it as it was.
  EXPECT_EQ(rig.session.AdapterMode, kNotConnected);
}

TEST(IdentifyAdapter, GivesUpOnADeviceThatNeverStopsSending) {
  Rig rig;
  const std::string chunk(64 * 1024, 'x');
  rig.device.responder = [&](const std::string&) {
    // Runs until more than kMaxAnswer bytes are queued, by at most one chunk, so something must
    // remain when reading stops at the cap.
    for (std::size_t sent = 0; sent <= AtLink::kMaxAnswer; sent += chunk.size())
      rig.device.Feed(chunk);
    return std::string();
  };
  EXPECT_FALSE(IdentifyAdapter(rig.session));
  // Stopped at the cap rather than reading every byte the device offered.
  EXPECT_GT(rig.device.Queued(), 0u);
}

}  // namespace
}  // namespace k58
