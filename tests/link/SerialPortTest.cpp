#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "link/SerialPort.h"
#include "support/HookEventPump.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(port.OpenDevice("/dev/scripted")); }

  int WholeSecondsRun(double from) { return static_cast<int>(std::lround(clock.Elapsed() - from)); }

  VirtualClock clock;
  ScriptedDevice device{clock};
  HookEventPump events;
  SerialPort port{device, clock, events};
};

TEST_F(SerialPortTest, PrepareSetsTheFirstWriteTimeoutsAndSucceedsEvenIfTheyFail) {
  EXPECT_TRUE(port.PreparePort());
  EXPECT_EQ(device.WriteMultiplierMs(), 0u);
  EXPECT_EQ(device.WriteConstantMs(), 1500u);

  device.FailSetWriteTimeouts = true;
  EXPECT_TRUE(port.PreparePort());
  EXPECT_FALSE(port.IsOpen());  // the failed time-outs closed it

  ASSERT_TRUE(port.OpenDevice("/dev/scripted"));
  device.FailPrepare = true;
  EXPECT_FALSE(port.PreparePort());
  EXPECT_TRUE(port.IsOpen());  // closing is the caller's business here
}

TEST_F(SerialPortTest, SetWriteTimeoutsClosesThePortOnFailure) {
  EXPECT_TRUE(port.SetWriteTimeouts(100000, 2147483647));
  EXPECT_EQ(device.WriteMultiplierMs(), 100000u);
  EXPECT_EQ(device.WriteConstantMs(), 2147483647u);

  device.FailSetWriteTimeouts = true;
  EXPECT_FALSE(port.SetWriteTimeouts(0, 10000));
  EXPECT_FALSE(port.IsOpen());
  port.ClosePort();
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialPortTest, SetPortSpeedReachesTheDevice) {
  EXPECT_TRUE(port.SetPortSpeed(57600));
  EXPECT_EQ(device.Speed(), 57600);
  device.FailSetSpeed = true;
  EXPECT_FALSE(port.SetPortSpeed(9600));
  EXPECT_EQ(device.Speed(), 57600);
}

// Whole seconds, rounded to nearest with halves to even, wrapping at midnight.
TEST_F(SerialPortTest, ElapsedSecondsCountsWholeRoundedSecondsAcrossMidnight) {
  struct Case {
    double start, now;
    int elapsed;
  } cases[] = {
      {86398.0, 2.0, 4},                           // two seconds either side of midnight
      {36000.5, 36001.5, 2},                       // 36000 and 36002: halves go to even
      {36001.5, 36002.5, 0},                       // both 36002
      {36000.49, 36000.51, 1}, {86399.6, 0.4, 0},  // 86400 and 0 are the same moment
      {86399.4, 0.6, 2},       {0.0, 86399.0, 86399},
  };
  for (const Case& c : cases) {
    clock.Set(c.start);
    port.StartTimer();
    clock.Set(c.now);
    EXPECT_EQ(port.ElapsedSeconds(), c.elapsed) << c.start << " -> " << c.now;
  }
}

// A silent line gives up on the first reading after the whole-second clock
// has moved past the limit: with limit L, when it has moved by L + 1.
TEST_F(SerialPortTest, ReadByteOnASilentLineGivesUpOnceTheClockMovedPastTheLimit) {
  struct Case {
    double start;
    int limit;
  } cases[] = {
      {36000.0, 10}, {36000.4, 10}, {36000.5, 10},
      {36001.5, 10}, {36000.9, 10}, {86395.2, 10},  // across midnight
      {36000.0, 2},  {36000.0, 0},
  };
  for (const Case& c : cases) {
    clock.Set(c.start);
    const double before = clock.Elapsed();
    const long startWhole = std::lrint(c.start);
    device.ClearRecord();
    char byte = 0;
    EXPECT_FALSE(port.ReadByte(byte, c.limit)) << c.start;
    const double now = clock.SecondsSinceMidnight();
    long nowWhole = std::lrint(now);
    if (nowWhole < startWhole) nowWhole += 86400;
    EXPECT_EQ(nowWhole - startWhole, c.limit + 1) << c.start;
    // Gave up right at the change, not a second later.
    EXPECT_LT(clock.Elapsed() - before, c.limit + 1.6) << c.start;
    // It slept between readings instead of asking the line over and over:
    // in slices of at most a tenth of a second, so the windows can paint.
    EXPECT_LE(device.WaitCount(), (c.limit + 2) * 10 + 2) << c.start;
  }
}

TEST_F(SerialPortTest, ReadByteReturnsALateByteTheMomentItArrives) {
  device.Feed("x", 4.0);
  char byte = 0;
  ASSERT_TRUE(port.ReadByte(byte, 10));
  EXPECT_EQ(byte, 'x');
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 4.0);
}

TEST_F(SerialPortTest, ReadByteFailsAtOnceWhenTheReadFails) {
  device.FailReads = true;
  char byte = 0;
  EXPECT_FALSE(port.ReadByte(byte, 10));
  EXPECT_EQ(clock.Elapsed(), 0.0);
}

TEST_F(SerialPortTest, WriteLineRunsEventsThenPausesThenPurgesThenWritesByteByByte) {
  device.Feed("stale");
  device.Feed("late", 0.5);  // still on the wire when the line starts
  device.responder = [](const std::string&) { return std::string("answer"); };
  int pausesAtEventPass = -1;
  std::size_t queuedAtEventPass = 0;
  events.hook = [&](int) {
    pausesAtEventPass = clock.PauseCount();
    queuedAtEventPass = device.Queued();
  };

  ASSERT_TRUE(port.WriteLine("AT$A8=1\r"));

  EXPECT_EQ(events.Calls(), 1);
  EXPECT_EQ(pausesAtEventPass, 0);
  EXPECT_EQ(queuedAtEventPass, 9u);  // nothing purged before the event pass
  EXPECT_EQ(clock.PausedMilliseconds(), 50);
  EXPECT_EQ(device.PurgeCount(), 1);
  EXPECT_EQ(device.Written(), "AT$A8=1\r");
  EXPECT_EQ(device.WriteSizes(), std::vector<std::size_t>(8, 1));
  std::string read;
  char c = 0;
  while (port.ReadByte(c, 1)) read += c;
  EXPECT_EQ(read, "answerlate");
}

TEST_F(SerialPortTest, WriteLineStopsAtTheFirstFailedOrShortWrite) {
  device.AcceptBytes = 3;
  EXPECT_FALSE(port.WriteLine("AT$S\r"));
  EXPECT_EQ(device.Written(), "AT$");
  EXPECT_EQ(device.WriteSizes().size(), 4u);  // the fourth came back short; no fifth

  device.ClearRecord();
  device.AcceptBytes = 100;
  device.FailWrites = true;
  EXPECT_FALSE(port.WriteLine("AT$S\r"));
  EXPECT_EQ(device.WriteSizes().size(), 1u);
}

TEST_F(SerialPortTest, WriteBlockWritesOnceWithoutPurging) {
  device.Feed("kept");
  const std::string block(512, '\x5a');
  ASSERT_TRUE(port.WriteBlock(block));
  EXPECT_EQ(events.Calls(), 1);
  EXPECT_EQ(clock.PausedMilliseconds(), 50);
  EXPECT_EQ(device.PurgeCount(), 0);
  EXPECT_EQ(device.WriteSizes(), std::vector<std::size_t>{512});
  EXPECT_EQ(device.Queued(), 4u);

  device.AcceptBytes = 100;
  EXPECT_FALSE(port.WriteBlock(block));
}

TEST_F(SerialPortTest, EmptyLineAndEmptyBlockSucceed) {
  EXPECT_TRUE(port.WriteLine(""));
  EXPECT_TRUE(device.WriteSizes().empty());
  EXPECT_TRUE(port.WriteBlock(""));
  EXPECT_EQ(device.WriteSizes(), std::vector<std::size_t>{0});
  EXPECT_EQ(events.Calls(), 2);
}

TEST_F(SerialPortTest, ReceivePendingClearsALineErrorSoTheNextWriteSucceeds) {
  device.Feed("x");
  device.RaiseLineError();
  EXPECT_FALSE(port.WriteBlock("AT"));
  char c = 0;
  EXPECT_FALSE(port.ReadByte(c, 10));
  EXPECT_TRUE(port.ReceivePending());
  EXPECT_TRUE(port.WriteBlock("AT"));
  EXPECT_TRUE(port.ReadByte(c, 10));
  EXPECT_FALSE(port.ReceivePending());
}

TEST_F(SerialPortTest, AVanishedDeviceFailsReadsAndWritesWithoutWaiting) {
  device.Feed("x", 3.0);
  device.Vanish();
  char c = 0;
  EXPECT_FALSE(port.ReadByte(c, 10));
  EXPECT_FALSE(port.WriteLine("AT\r"));
  EXPECT_FALSE(port.WriteBlock("AT"));
  EXPECT_FALSE(port.ReceivePending());
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 0.1);  // only the two 50 ms pauses
}

TEST_F(SerialPortTest, AHandleThatDiedWhileIdleIsReplacedBeforeTheLineGoesOut) {
  ASSERT_TRUE(port.SetPortSpeed(115200));
  device.Vanish();
  device.PlugIn();  // unplugged and back while nothing was sent
  const int opens = device.OpenCount();
  EXPECT_TRUE(port.WriteLine("AT$S\r"));
  EXPECT_EQ(device.OpenCount(), opens + 1);
  EXPECT_EQ(device.Speed(), 115200);
}

TEST_F(SerialPortTest, APortClosedOnPurposeIsNotOpenedAgain) {
  port.ClosePort();
  const int opens = device.OpenCount();
  EXPECT_FALSE(port.WriteLine("AT\r"));
  EXPECT_EQ(device.OpenCount(), opens);
}

// The windows paint and answer the window system during every wait, at least
// ten times a second, but take no click or key there.
TEST_F(SerialPortTest, LongWaitsKeepTheWindowsResponsiveWithoutTakingInput) {
  std::vector<double> at;
  events.responsive = [&] { at.push_back(clock.Elapsed()); };
  auto longestGap = [&](double from, double to) {
    double gap = 0, last = from;
    for (double t : at) {
      gap = std::max(gap, t - last);
      last = t;
    }
    return std::max(gap, to - last);
  };

  port.StartTimer();
  port.PauseUntilElapsed(15);
  EXPECT_GE(clock.Elapsed(), 14.5);
  EXPECT_LE(longestGap(0, clock.Elapsed()), 0.11);

  at.clear();
  const double before = clock.Elapsed();
  char c = 0;
  EXPECT_FALSE(port.ReadByte(c, 10));
  EXPECT_LE(longestGap(before, clock.Elapsed()), 0.11);
  EXPECT_EQ(events.Calls(), 0);
}

}  // namespace
}  // namespace k58
