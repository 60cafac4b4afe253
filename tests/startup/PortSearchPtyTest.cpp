// Start-up over a real pseudo-terminal against the simulated adapter. The
// silences at the wrong speeds are the point here; they run on a clock that
// skips the rest of a wait once the line has stayed quiet for a moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/PortDevice.h"
#include "platform/TermiosDevice.h"
#include "sim/SimServer.h"
#include "startup/IdentifyAdapter.h"
#include "startup/PortSearch.h"
#include "support/RecordingMessages.h"
#include "support/ScopedEnv.h"
#include "support/Ser2net.h"
#include "support/SimLine.h"

namespace k58 {
namespace {

// The real device, quiet waits skipped, with a record of the speed every
// line went out at.
class SpeedRecordingDevice : public QuietSkippingDevice {
 public:
  using QuietSkippingDevice::QuietSkippingDevice;
  bool SetSpeed(int bps) override {
    speed = bps;
    return QuietSkippingDevice::SetSpeed(bps);
  }
  bool Write(const char* data, std::size_t length, std::size_t& written) override {
    line.append(data, length);
    if (line.ends_with('\r')) {
      if (line == "ATI3\r") identifySpeeds.push_back(speed);
      line.clear();
    }
    return QuietSkippingDevice::Write(data, length, written);
  }

  int speed = 0;
  std::string line;
  std::vector<int> identifySpeeds;
};

class NoWindows : public StartupWindows {
 public:
  void CenterMain() override {}
  void ShowSplash() override {}
  void CloseSplash() override {}
  int ChoosePort(int, const PortFailure&) override {
    ++choices;
    return 0;
  }
  void DisableAllButUpdate() override {}
  void BringMainToFront() override {}
  int choices = 0;
};

TEST(PortSearchOverPty, FindsTheSimulatedAdapterAt57600AfterTheFasterSpeeds) {
  sim::SimConfig config;
  config.baud = 57600;
  config.echo = true;
  config.verboseCodes = false;
  config.version = "1.50";
  sim::SimServer server(config);
  ASSERT_TRUE(server.Start());
  ::setenv("K58TA_COM1", server.SlavePath().c_str(), 1);

  TempDir dir;
  FastForwardClock clock;
  TermiosDevice termios;
  SpeedRecordingDevice device(termios, clock);
  NoEventPump events;
  Session session(device, clock, events);
  RecordingMessages messages;
  NoWindows windows;
  PortSearch search(session, messages, windows, dir.File("COMPORT.DAT"));

  EXPECT_EQ(search.Run(), SearchOutcome::Normal);
  ::unsetenv("K58TA_COM1");
  // The last "ATI3" is the read-out's own query.
  EXPECT_EQ(device.identifySpeeds,
            (std::vector<int>{230400, 230400, 230400, 115200, 115200, 115200, 57600, 57600}));
  // The adapter heard nothing of the attempts at the wrong speeds.
  const std::vector<std::string> heard = server.Transcript();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "ATI3");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "ATI3"), 2);  // identification and read-out
  EXPECT_TRUE(session.link.EchoOn);
  EXPECT_FALSE(session.link.VerboseCodes);
  EXPECT_FLOAT_EQ(session.image.RomVersion, 1.5f);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(windows.choices, 0);
  EXPECT_EQ(TempDir::Read(dir.File("COMPORT.DAT")), "1\r\n");
  session.port.ClosePort();
}

// Another program on the same line (a port server whose client has just
// left puts back the setting it found) makes it cooked 9600 right after the
// search set it: the next attempt sets the whole line again and finds the
// adapter at 230400.
class ResettingDevice : public SpeedRecordingDevice {
 public:
  ResettingDevice(SerialDevice& inner, Clock& clock, int otherProgram)
      : SpeedRecordingDevice(inner, clock), other_(otherProgram) {}
  bool Write(const char* data, std::size_t length, std::size_t& written) override {
    termios t{};
    if (!reset_ && ::tcgetattr(other_, &t) == 0) {
      t.c_iflag |= ICRNL | IXON;
      t.c_oflag |= OPOST | ONLCR;
      t.c_lflag |= ICANON | ECHO | ISIG;
      t.c_cflag &= ~CRTSCTS;
      ::cfsetispeed(&t, B9600);
      ::cfsetospeed(&t, B9600);
      reset_ = ::tcsetattr(other_, TCSANOW, &t) == 0;
    }
    return SpeedRecordingDevice::Write(data, length, written);
  }
  bool reset_ = false;

 private:
  int other_;
};

TEST(PortSearchOverPty, ALineResetByAnotherProgramIsSetAgainBeforeTheNextAttempt) {
  sim::SimServer server(sim::SimConfig{});
  ASSERT_TRUE(server.Start());
  // Opened before the search's own open, as the port server had it.
  const int other = ::open(server.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ScopedEnv com1("K58TA_COM1", server.SlavePath().c_str());

  TempDir dir;
  FastForwardClock clock;
  TermiosDevice termios;
  ResettingDevice device(termios, clock, other);
  NoEventPump events;
  Session session(device, clock, events);
  RecordingMessages messages;
  NoWindows windows;
  PortSearch search(session, messages, windows, dir.File("COMPORT.DAT"));

  EXPECT_EQ(search.Run(), SearchOutcome::Normal);
  EXPECT_TRUE(device.reset_);
  // The first attempt went out cooked at 9600 and was lost; the second found it.
  EXPECT_EQ(device.identifySpeeds, (std::vector<int>{230400, 230400, 230400}));
  const std::vector<std::string> heard = server.Transcript();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "ATI3"), 2);
  EXPECT_EQ(windows.choices, 0);
  struct termios t {};
  ASSERT_EQ(::tcgetattr(other, &t), 0);
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B230400));
  EXPECT_EQ(t.c_lflag & ICANON, 0u);
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
  session.port.ClosePort();
  ::close(other);
}

// The same adapter behind Debian's ser2net, named in ports.conf by its
// address: every speed step reaches the adapter's line over the network.
TEST(PortSearchOverTheNetwork, FindsTheAdapterAt57600BehindSer2netNamedInPortsConf) {
  if (test::Ser2net::Program().empty()) GTEST_SKIP() << "ser2net is not installed";
  sim::SimConfig config;
  config.baud = 57600;
  config.version = "1.50";
  sim::SimServer server(config);
  ASSERT_TRUE(server.Start());
  test::Ser2net ser2net;
  ASSERT_TRUE(ser2net.Start(server.SlavePath()));
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "k58ta");
  TempDir::Write(dir.File("k58ta/ports.conf"), "COM1=" + ser2net.Address() + "\n");
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.Path().c_str());
  ScopedEnv com1("K58TA_COM1", nullptr);

  FastForwardClock clock;
  PortDevice line;
  SpeedRecordingDevice device(line, clock);
  NoEventPump events;
  Session session(device, clock, events);
  RecordingMessages messages;
  NoWindows windows;
  PortSearch search(session, messages, windows, dir.File("COMPORT.DAT"));

  EXPECT_EQ(search.Run(), SearchOutcome::Normal);
  EXPECT_EQ(device.identifySpeeds,
            (std::vector<int>{230400, 230400, 230400, 115200, 115200, 115200, 57600, 57600}));
  const std::vector<std::string> heard = server.Transcript();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "ATI3");
  EXPECT_FLOAT_EQ(session.image.RomVersion, 1.5f);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(windows.choices, 0);
  session.port.ClosePort();
}

// A USB-serial cable named in ports.conf by its stable name, a link to the
// device, as /dev/serial/by-id/ has them.
TEST(PortSearchOverPty, FindsTheAdapterOnTheStableNameThatPortsConfGives) {
  sim::SimServer server{sim::SimConfig{}};
  ASSERT_TRUE(server.Start());
  TempDir dir;
  const std::string stableName = dir.File("usb-Sim_Adapter_0001-if00-port0");
  std::filesystem::create_symlink(server.SlavePath(), stableName);
  std::filesystem::create_directories(dir.Path() / "k58ta");
  TempDir::Write(dir.File("k58ta/ports.conf"), "# the adapter's cable\nCOM2=" + stableName + "\n");
  ScopedEnv config("XDG_CONFIG_HOME", dir.Path().c_str());
  ScopedEnv com2("K58TA_COM2", nullptr);

  TermiosDevice device;
  SystemClock clock;
  NoEventPump events;
  Session session(device, clock, events);
  std::string said;
  session.opener.diagnostics = [&](const std::string& text) { said += text; };
  ASSERT_TRUE(session.OpenComPort(2));
  ASSERT_TRUE(session.port.PreparePort());
  ASSERT_TRUE(session.port.SetPortSpeed(230400));
  EXPECT_TRUE(IdentifyAdapter(session));
  EXPECT_EQ(session.AdapterMode, kNormal);
  EXPECT_EQ(server.Transcript(), std::vector<std::string>{"ATI3"});
  EXPECT_EQ(said, "");
  session.port.ClosePort();
}

}  // namespace
}  // namespace k58
