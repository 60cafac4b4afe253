// The whole link over a real pseudo-terminal against the simulated adapter.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "../startup/TempDir.h"
#include "link/AtLink.h"
#include "link/EventPump.h"
#include "link/SerialPort.h"
#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"
#include "sim/SimLink.h"
#include "sim/SimServer.h"

namespace k58 {
namespace {

using Steady = std::chrono::steady_clock;

class PtyLinkTest : public ::testing::Test {
 protected:
  // Serves an adapter and opens the utility's side by a link of this
  // test's own, as a stable device name would lead to it.
  void Connect(const sim::SimConfig& config, int baud) {
    server = std::make_unique<sim::SimServer>(config);
    ASSERT_TRUE(server->Start());
    std::string error;
    ASSERT_TRUE(sim::MakeSlaveLink(stableName, server->SlavePath(), error)) << error;
    ASSERT_TRUE(port.OpenDevice(stableName));
    ASSERT_TRUE(port.PreparePort());
    ASSERT_TRUE(port.SetPortSpeed(baud));
    ASSERT_TRUE(port.SetWriteTimeouts(0, 10000));
    link.EchoOn = config.echo;
    link.VerboseCodes = config.verboseCodes;
  }
  void TearDown() override { port.ClosePort(); }

  // The cable pulled: the adapter goes, and so does the name that led to it.
  // The pty's own name would not do: once closed, the kernel gives
  // its number to the next pty opened, likely another test's adapter, and a
  // reopened port would land on that one (and hold it from its own test).
  void Unplug() {
    server->Vanish();
    std::filesystem::remove(stableName);
  }

  TempDir dir;
  const std::string stableName = dir.File("ta");
  std::unique_ptr<sim::SimServer> server;
  TermiosDevice device;
  SystemClock clock;
  NoEventPump events;
  SerialPort port{device, clock, events};
  AtLink link{port};
};

struct Framing {
  const char* name;
  bool echo;
  bool verbose;
};

TEST_F(PtyLinkTest, EveryFramingCarriesSetsAndQueriesEndToEnd) {
  const Framing framings[] = {
      {"echo, words", true, true},
      {"echo, digits", true, false},
      {"no echo, words", false, true},
      {"no echo, digits", false, false},
  };
  for (const Framing& f : framings) {
    SCOPED_TRACE(f.name);
    sim::SimConfig config;
    config.echo = f.echo;
    config.verboseCodes = f.verbose;
    Connect(config, config.baud);

    std::string text;
    // The expected text is the same in all four framings, because the link strips both the echo
    // and the result code.
    ASSERT_TRUE(link.QueryCommand("ATI3", text));
    EXPECT_EQ(text, "\r\nATI3 = ROM Version V1.60\r\n");
    ASSERT_TRUE(link.SendCommand("AT$D2=1"));
    ASSERT_TRUE(link.QueryCommand("AT$D2?", text));
    EXPECT_NE(text.find("AT$D2 = 1"), std::string::npos) << text;
    // The flags must match the adapter: with the wrong echo setting every
    // command fails on the length rule.
    if (f.verbose) {
      // The setting is flipped on the link only; the adapter goes on answering as before.
      link.EchoOn = !f.echo;
      EXPECT_FALSE(link.SendCommand("AT$D2=0"));
    }
    // Three commands went out, and a fourth with word codes. That one counts although SendCommand
    // reported failure: the adapter did receive it, and only its answer was rejected.
    EXPECT_EQ(server->Transcript().size(), f.verbose ? 4u : 3u);
    // The port is closed before its server goes, and the next round then connects to a fresh
    // adapter.
    port.ClosePort();
    server.reset();
  }
}

TEST_F(PtyLinkTest, ASecondOpenerOfTheSamePortFails) {
  Connect(sim::SimConfig{}, 230400);
  TermiosDevice other;
  SerialPort second{other, clock, events};
  EXPECT_FALSE(second.OpenDevice(server->SlavePath()));
  EXPECT_FALSE(second.IsOpen());
  port.ClosePort();
  EXPECT_TRUE(second.OpenDevice(server->SlavePath()));
}

TEST_F(PtyLinkTest, TheAdapterIsSilentAtAWrongSpeed) {
  sim::SimConfig config;
  config.baud = 115200;
  Connect(config, 9600);
  char c = 0;
  // Writing succeeds even at the wrong speed; only the missing answer gives the mismatch away.
  ASSERT_TRUE(port.WriteLine("ATI3\r"));
  EXPECT_FALSE(port.ReadByte(c, 1));  // a short limit shows the silence as well
  EXPECT_TRUE(server->Transcript().empty());

  ASSERT_TRUE(port.SetPortSpeed(115200));
  std::string text;
  EXPECT_TRUE(link.QueryCommand("ATI3", text));
  // Only the second ATI3 is on record, so the one sent at 9600 was dropped and not kept for later.
  EXPECT_EQ(server->Transcript(), std::vector<std::string>{"ATI3"});
}

TEST_F(PtyLinkTest, AnAdapterVanishingMidAnswerFailsTheReadPromptly) {
  sim::SimConfig config;
  sim::Fault slow;
  slow.command = "ATI3";
  slow.action = sim::Fault::Action::Slow;
  slow.delayMs = 50;
  config.faults.push_back(slow);
  Connect(config, config.baud);

  ASSERT_TRUE(port.WriteLine("ATI3\r"));
  std::thread puller([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Unplug();
  });
  std::string answer;
  const auto start = Steady::now();
  const bool ok = link.ReadResponse(answer);
  const double took = std::chrono::duration<double>(Steady::now() - start).count();
  puller.join();
  EXPECT_FALSE(ok);
  EXPECT_FALSE(answer.empty());  // part of the answer had come
  EXPECT_LT(answer.size(), 20u);
  EXPECT_LT(took, 2.0);  // failed on the hang-up, not after ten silent seconds
  EXPECT_FALSE(link.SendCommand("AT"));
}

}  // namespace
}  // namespace k58
