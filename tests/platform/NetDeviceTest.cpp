// The network device against scripted servers on loopback: how it fails to
// open, when a speed counts, 0xFF both ways, and what a broken or hostile
// server cannot do to it. The device's deadlines run on a virtual clock, so
// a time-out is asserted to the millisecond without waiting it out.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/NetDevice.h"
#include "support/ScriptedServer.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

using rfc2217::Codec;
using rfc2217::Command;
using test::Answer;
using test::B;
using test::ScriptedServer;

constexpr NetDevice::Timeouts kShort{400, 300};
// On the virtual clock a deadline costs no more real time than the clock's
// quiet wait, however long it is; long ones leave a loaded machine time to
// schedule the scripted server's answer.
constexpr NetDevice::Timeouts kVirtual{4000, 3000};
// What the real waits for a peer that did answer may add to the virtual clock.
constexpr double kReadyWaits = 0.05;

TEST(NetDevice, AnOpenThatFailsSaysWhyWithinTheConnectTime) {
  const struct {
    const char* name;
    const char* scheme;
    ScriptedServer::Script script;
    int error;
    std::string remark;     // what the device passes on of the server's words
    bool waitsOut = false;  // only the connect time ends it
  } rows[] = {
      {"port control refused", "rfc2217",
       [](ScriptedServer& s) {
         s.Read(15);
         s.Send(B({255, 254, 44}));
         s.Drain();
       },
       EPROTONOSUPPORT, ""},
      {"another data size", "rfc2217",
       [](ScriptedServer& s) {
         s.Agree(7);
         s.Drain();
       },
       EPROTONOSUPPORT, ""},
      {"closed at once, as for a second client", "rfc2217",
       [](ScriptedServer& s) {
         s.Send(B({255, 253, 44}) + "Port already in use\r\n");
         s.Close();
       },
       EBUSY, "Port already in use"},
      {"a raw port that says why it closes", "tcp",
       [](ScriptedServer& s) {
         s.Send("\r\nDevice open failure: \x1b[2JNo such file\tor directory\r\n\x07");
         s.Close();
       },
       EBUSY, "Device open failure: [2JNo such file or directory"},
      {"a raw port that closes without a word", "tcp", [](ScriptedServer& s) { s.Close(); }, EBUSY,
       ""},
      {"a long farewell is cut short", "tcp",
       [](ScriptedServer& s) {
         s.Send(std::string(5000, 'x'));
         s.Close();
       },
       EBUSY, std::string(120, 'x') + "..."},
      {"connected, but never negotiates: a raw port", "rfc2217",
       [](ScriptedServer& s) { s.Drain(); }, EPROTO, "", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedServer server(row.script);
    VirtualClock clock;
    NetDevice device(kVirtual, clock);
    EXPECT_FALSE(device.Open(server.Address(row.scheme)));
    EXPECT_LE(clock.Elapsed(), kVirtual.connectMs / 1000.0 + kReadyWaits);
    if (row.waitsOut) {
      EXPECT_GE(clock.Elapsed(), kVirtual.connectMs / 1000.0);
    }
    EXPECT_EQ(device.LastOpenError(), row.error);
    EXPECT_EQ(device.OpenRemark(), row.remark);
    EXPECT_FALSE(device.IsOpen());
  }
}

TEST(NetDevice, ASpeedCountsOnlyOnceTheServerAnsweredIt) {
  ScriptedServer server([](ScriptedServer& s) {
    s.Agree();
    s.Read(7);  // flow control and DTR: never answered, as in front of a pty
    s.Read(7);
    for (std::uint32_t answer : {57600u, 9600u}) {
      s.Read(10);
      s.Send(Answer(Command::SetBaudRate, answer));
    }
    s.Drain();
  });
  VirtualClock clock;
  NetDevice device(kVirtual, clock);
  ASSERT_TRUE(device.Open(server.Address())) << device.LastOpenError();
  EXPECT_FALSE(device.FixedSpeed());
  EXPECT_TRUE(device.Prepare());
  EXPECT_TRUE(device.SetSpeed(57600));
  EXPECT_FALSE(device.SetSpeed(115200)) << "answered with another speed";
  const double start = clock.Elapsed();
  EXPECT_FALSE(device.SetSpeed(230400)) << "not answered";
  // Given up exactly when the answer time has passed.
  EXPECT_GE(clock.Elapsed() - start, kVirtual.answerMs / 1000.0);
  EXPECT_LE(clock.Elapsed() - start, kVirtual.answerMs / 1000.0 + kReadyWaits);
}

// The strings live outside the inner block because the server's thread writes heard; the join in
// the server's destructor has to come before the comparison at the end.
TEST(NetDevice, FFTravelsDoubledAndArrivesSingle) {
  std::string heard;
  std::string read;
  {
    ScriptedServer server([&](ScriptedServer& s) {
      s.Agree();
      // Four bytes are written but five are expected on the wire, as 0xFF is doubled. Prepare is
      // not called here, so the text follows directly after the framing requests.
      heard = s.Read(5);
      s.Send(B({'O', 255, 255, 'K'}));
      s.Drain();
    });
    NetDevice device(kShort);
    ASSERT_TRUE(device.Open(server.Address()));
    std::size_t written = 0;
    // The literal is split after \xFF because a hex escape takes every hex digit that follows, and
    // B is one.
    ASSERT_TRUE(
        device.Write("A\xFF"
                     "B\r",
                     4, written));
    // Counts the caller's bytes, not the five sent, so a caller can resume from it without knowing
    // about the doubling.
    EXPECT_EQ(written, 4u);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char c;
    while (read.size() < 3 && std::chrono::steady_clock::now() < giveUp) {
      if (device.ReadNow(c) == SerialDevice::ReadResult::Byte) {
        read += c;
      } else {
        device.WaitReadable(100);
      }
    }
  }  // the server's script has ended
  EXPECT_EQ(read, B({'O', 255, 'K'}));
  EXPECT_EQ(heard, B({'A', 255, 255, 'B', '\r'}));
}

TEST(NetDevice, AClosedConnectionIsAFailedReadAndWriteAfterWhatArrived) {
  ScriptedServer server([](ScriptedServer& s) {
    s.Agree();
    s.Send("OK\r\n");
    s.Close();
  });
  VirtualClock clock;
  NetDevice device(kVirtual, clock);
  ASSERT_TRUE(device.Open(server.Address()));
  std::string read;
  char c;
  SerialDevice::ReadResult result = SerialDevice::ReadResult::Nothing;
  for (int waits = 0; waits < 50; ++waits) {
    result = device.ReadNow(c);
    if (result == SerialDevice::ReadResult::Byte) {
      read += c;
    } else if (result == SerialDevice::ReadResult::Failed) {
      break;
    } else {
      device.WaitReadable(100);
    }
  }
  EXPECT_EQ(read, "OK\r\n");
  EXPECT_EQ(result, SerialDevice::ReadResult::Failed);
  std::size_t written = 0;
  EXPECT_FALSE(device.Write("AT\r", 3, written));
  // A broken line waits no more: the caller's deadline is not spent spinning.
  const double start = clock.Elapsed();
  device.WaitReadable(2000);
  EXPECT_EQ(clock.Elapsed(), start);
}

TEST(NetDevice, AnEndlessSubnegotiationNeitherGrowsNorHoldsTheLine) {
  ScriptedServer server([](ScriptedServer& s) {
    s.Agree();
    // Opens a subnegotiation and never sends the IAC SE that would end it, so all the junk belongs
    // to it and none may reach the reader as data.
    s.Send(B({255, 250, 44, 101}));
    const std::string junk(64 * 1024, 'x');
    for (int i = 0; i < 160; ++i) s.Send(junk);  // 10 MiB
    s.Close();
  });
  NetDevice device(kShort);
  ASSERT_TRUE(device.Open(server.Address()));
  char c;
  SerialDevice::ReadResult result = SerialDevice::ReadResult::Nothing;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (result != SerialDevice::ReadResult::Failed && std::chrono::steady_clock::now() < giveUp) {
    result = device.ReadNow(c);
    EXPECT_NE(result, SerialDevice::ReadResult::Byte);
    if (result == SerialDevice::ReadResult::Byte) break;
    device.WaitReadable(100);
  }
  EXPECT_EQ(result, SerialDevice::ReadResult::Failed);
  // One oversized subnegotiation is one overflow, however many bytes of it are dropped.
  EXPECT_EQ(device.Overflows(), 1);
}

TEST(NetDevice, RawTcpPassesBytesAsTheyAreAndTakesAnySpeed) {
  std::string heard;
  {
    ScriptedServer server([&](ScriptedServer& s) {
      heard = s.Read(3);
      s.Drain();
    });
    NetDevice device(kShort);
    ASSERT_TRUE(device.Open(server.Address("tcp")));
    EXPECT_TRUE(device.FixedSpeed());
    EXPECT_TRUE(device.Prepare());
    EXPECT_TRUE(device.SetSpeed(57600));
    std::size_t written = 0;
    ASSERT_TRUE(device.Write("\xFF\r\n", 3, written));
  }  // the server's script has ended
  EXPECT_EQ(heard, B({255, '\r', '\n'}));
}

}  // namespace
}  // namespace k58
