// COMn opened through the port: which device the number stands for, why it
// did not open, and the number resolved anew after the device vanished.
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "link/SerialPort.h"
#include "platform/ComPortOpener.h"
#include "startup/TempDir.h"
#include "support/HookEventPump.h"
#include "support/RecordedPorts.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

class ComPortOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("K58TA_COM3", "/dev/scripted", 1);
    opener.SelectPort(3);
    ASSERT_TRUE(port.Open(opener));
  }
  void TearDown() override { unsetenv("K58TA_COM3"); }

  VirtualClock clock;
  ScriptedDevice device{clock};
  HookEventPump events;
  ComPortOpener opener;
  SerialPort port{device, clock, events};
};

TEST(ComPortPath, UsesTheLastDigitAndTheEnvironmentOverride) {
  TempDir noPortsConf;
  ScopedEnv config("XDG_CONFIG_HOME", noPortsConf.Path().c_str());
  ScopedEnv com2("K58TA_COM2", nullptr);
  ScopedEnv com7("K58TA_COM7", "/tmp/adapter");
  struct Case {
    int number;
    std::string path;
  } cases[] = {
      {1, "/dev/ttyS0"},
      {3, "/dev/ttyS2"},
      {12, "/dev/ttyS1"},
      {7, "/tmp/adapter"},
      {17, "/tmp/adapter"},
      // COM7 is taken, so the seventh device is COM8.
      {8, "/dev/ttyS6"},
      {9, "/dev/ttyS7"},
  };
  ComPortOpener opener;
  opener.SetDevicesPresent(NineUarts());
  for (const Case& c : cases) EXPECT_EQ(opener.DevicePath(c.number), c.path) << c.number;
}

TEST_F(ComPortOpenerTest, OpensTheMappedDeviceAndAFailedOpenLeavesNoPort) {
  EXPECT_EQ(device.OpenedPath(), "/dev/scripted");
  EXPECT_TRUE(port.IsOpen());

  device.FailOpen = true;  // held by another program
  EXPECT_FALSE(port.Open(opener));
  EXPECT_FALSE(port.IsOpen());
  port.ClosePort();
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(device.OpenCount(), 2);
}

// Standard error, not a window, says why a port did not open and what is
// wrong with ports.conf.
TEST_F(ComPortOpenerTest, AFailedOpenSaysWhyOnStandardErrorAfterThePortsConfWarnings) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.Path().c_str());
  std::filesystem::create_directories(dir.Path() / "k58ta");
  const std::string conf = dir.File("k58ta/ports.conf");
  const std::string file = dir.File("ttyUSB0");
  TempDir::Write(file, "");
  TempDir::Write(conf, "COM3 /dev/ttyUSB0\nCOM3=" + file + "\n");
  ScopedEnv com3("K58TA_COM3", nullptr);
  std::vector<std::string> said;
  opener.diagnostics = [&](const std::string& text) { said.push_back(text); };
  const std::string warning =
      conf + " line 1: ignored: expected COMn=/path/to/device or COMn=rfc2217://HOST:PORT\n";

  device.FailOpen = true;
  device.OpenErrno = EACCES;
  EXPECT_FALSE(port.Open(opener));
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0], warning);
  EXPECT_TRUE(said[1].starts_with("COM3 is " + file + " (named in " + conf +
                                  " line 2): permission denied.\n"))
      << said[1];
  EXPECT_NE(said[1].find("group \"" + std::string(::getgrgid(::getegid())->gr_name) + "\""),
            std::string::npos)
      << said[1];

  said.clear();
  device.FailOpen = false;
  EXPECT_TRUE(port.Open(opener));
  EXPECT_EQ(said, std::vector<std::string>{warning});
}

// A cable pulled and plugged in again, perhaps under another device name: the
// dead handle is let go at once, and the next line opens COMn afresh, set up
// as it was, instead of failing for good.
TEST_F(ComPortOpenerTest, AVanishedDeviceIsLetGoAndTheNextLineOpensItAgainAsItWas) {
  ASSERT_TRUE(port.PreparePort());
  ASSERT_TRUE(port.SetPortSpeed(57600));
  ASSERT_TRUE(port.SetWriteTimeouts(0, 10000));
  device.Vanish();
  char c = 0;
  EXPECT_FALSE(port.ReadByte(c, 10));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(port.DeviceVanished());
  // Still gone: the line fails, and the port is not held.
  EXPECT_FALSE(port.WriteLine("AT$A8=1\r"));
  EXPECT_FALSE(port.IsOpen());

  ScopedEnv replugged("K58TA_COM3", "/dev/scripted-again");
  device.PlugIn();
  device.ClearRecord();
  EXPECT_TRUE(port.WriteLine("AT$A8=1\r"));
  EXPECT_TRUE(port.IsOpen());
  EXPECT_FALSE(port.DeviceVanished());
  EXPECT_EQ(device.OpenedPath(), "/dev/scripted-again");
  EXPECT_EQ(device.Speed(), 57600);
  EXPECT_EQ(device.WriteConstantMs(), 10000u);
  EXPECT_EQ(device.Written(), "AT$A8=1\r");
}

}  // namespace
}  // namespace k58
