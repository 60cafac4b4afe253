/*
 * Checks how COM numbers are given devices. ParsePortsConf turns the text of ports.conf into
 * devices and warnings; MapComPort and MapComPorts combine that with the K58TA_COMn variables and
 * the serial devices found, while PinnedComPorts is called without a device list. A variable wins
 * over a ports.conf line, and devices that nobody pinned take the free numbers in order. The
 * PortMapTest fixture supplies a private configuration folder, a cleared environment and a
 * recorded device tree, so the machine's own ports have no influence.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/PortNames.h"
#include "startup/TempDir.h"
#include "support/DeviceTree.h"
#include "support/OddFiles.h"
#include "support/ScopedEnv.h"

namespace k58 {
namespace {

TEST(PortsConf, NamesPortsAndIgnoresBadLinesWithAWarning) {
  struct Case {
    const char* what;
    std::string text;
    std::map<int, std::pair<std::string, int>> named;  // COMn -> device, line
    std::vector<std::pair<int, std::string>> warned;   // line, part of the reason
  } cases[] = {
      {"comments and blank lines",
       "# my USB cable\n\n   \n\t\nCOM1=/dev/ttyUSB0\n",
       {{1, {"/dev/ttyUSB0", 5}}},
       {}},
      {"blanks around name and device, CR LF, any letter case",
       " COM2 = /dev/ttyS1 \r\n\tcom3=\t/dev/ttyACM0\r\nCoM4=/dev/ttyS3",
       {{2, {"/dev/ttyS1", 1}}, {3, {"/dev/ttyACM0", 2}}, {4, {"/dev/ttyS3", 3}}},
       {}},
      {"stable names with colons, dashes and an equals sign",
       "COM5=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0\n"
       "COM6=/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0\nCOM7=/dev/odd=name\n",
       {{5, {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", 1}},
        {6, {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", 2}},
        {7, {"/dev/odd=name", 3}}},
       {}},
      {"no equals sign",
       "COM1 /dev/ttyUSB0\n",
       {},
       {{1, "expected COMn=/path/to/device or COMn=rfc2217://HOST:PORT"}}},
      {"ports outside COM1 to COM9",
       "COM0=/dev/ttyS0\nCOM10=/dev/ttyS9\nLPT1=/dev/lp0\n=/dev/ttyS0\nCOM=/dev/ttyS0\n",
       {},
       {{1, "only COM1 to COM9"},
        {2, "only COM1 to COM9"},
        {3, "only COM1 to COM9"},
        {4, "only COM1 to COM9"},
        {5, "only COM1 to COM9"}}},
      {"relative, quoted or missing device",
       "COM1=ttyUSB0\nCOM2=\nCOM3=\"/dev/ttyUSB0\"\nCOM4=  \n",
       {},
       {{1, "absolute path"}, {2, "absolute path"}, {3, "absolute path"}, {4, "absolute path"}}},
      {"a later line replaces an earlier one",
       "COM1=/dev/ttyUSB0\n# moved\nCOM1=/dev/ttyUSB1\n",
       {{1, {"/dev/ttyUSB1", 3}}},
       {{3, ""}}},  // not ignored: it replaces line 1
      {"a bad line does not stop the rest",
       "garbage\nCOM9=/dev/ttyUSB3",
       {{9, {"/dev/ttyUSB3", 2}}},
       {{1, "expected COMn"}}},
      {"empty file", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PortsConf conf = ParsePortsConf(c.text);
    // Starts at 0 although COM0 cannot be named: devices and lines are indexed by COM number, and
    // slot 0 must stay empty even after a COM0 line.
    for (int n = 0; n <= 9; ++n) {
      const auto it = c.named.find(n);
      const auto index = static_cast<std::size_t>(n);
      EXPECT_EQ(conf.devices[index], it == c.named.end() ? "" : it->second.first) << "COM" << n;
      // Lines are counted from 1, which leaves 0 to mean that no line named this port.
      EXPECT_EQ(conf.lines[index], it == c.named.end() ? 0 : it->second.second) << "COM" << n;
    }
    // Stops the test on a mismatch, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(conf.warnings.size(), c.warned.size());
    for (std::size_t i = 0; i < c.warned.size(); ++i) {
      EXPECT_EQ(conf.warnings[i].line, c.warned[i].first);
      EXPECT_NE(conf.warnings[i].reason.find(c.warned[i].second), std::string::npos)
          << conf.warnings[i].reason;
      // An empty expected reason marks a line that replaces an earlier one. The search above
      // matches an empty string anywhere, so for such a row this check is the one that counts:
      // replaces must be nonzero there and zero for ignored lines.
      EXPECT_EQ(conf.warnings[i].replaces != 0, c.warned[i].second.empty());
    }
  }
}

// A home folder of its own, with no K58TA_COMn set.
class PortMapTest : public ::testing::Test {
 protected:
  // A null value stands for an unset variable. The guards are kept in the fixture, so they last
  // for the whole test, and a test may set a variable again with a ScopedEnv of its own.
  PortMapTest() {
    for (int n = 0; n <= 9; ++n) {
      env.push_back(std::make_unique<ScopedEnv>("K58TA_COM" + std::to_string(n), nullptr));
    }
  }
  // Creates the folder on the first call and does not mind finding it later. Tests call this
  // repeatedly to replace the whole file, not to add lines.
  void WriteConf(const std::string& text) {
    std::filesystem::create_directories(dir.Path() / "k58ta");
    TempDir::Write(conf, text);
  }

  // Declared first because config and conf are initialised from its path, and members are built in
  // the order of declaration. Being destroyed last, the folder also outlives the variable that
  // points into it.
  TempDir dir;
  std::vector<std::unique_ptr<ScopedEnv>> env;
  ScopedEnv config{"XDG_CONFIG_HOME", dir.Path().c_str()};
  std::string conf = dir.File("k58ta/ports.conf");
  // Replaces the machine's own devices with a recorded tree, so the numbers expected below are the
  // same everywhere.
  SysfsSerialDevices pc{DeviceTree::Recorded("pc")};
};

// The pc tree has an FTDI cable (ttyUSB0), an STM32 board (ttyACM0) and
// ttyS0, in that order.
TEST_F(PortMapTest, TheEnvironmentWinsOverPortsConfWhichWinsOverTheDevicesFound) {
  const std::string stm =
      "/dev/serial/by-id/usb-STMicroelectronics_STM32_Virtual_ComPort_6D8A33A45055-if00";
  WriteConf("COM1=/dev/ttyUSB0\nCOM2=" + stm + "\nCOM 3\nCOM5=/dev/x\n");
  ScopedEnv com1("K58TA_COM1", "/tmp/k58ta");
  ScopedEnv com5("K58TA_COM5", "");  // empty counts as unset
  struct Case {
    int number;
    std::string path;
    PortSource source;
    std::string origin;
    std::string device;  // the device found that it leads to
  } cases[] = {
      {1, "/tmp/k58ta", PortSource::Environment, "K58TA_COM1", ""},
      // Pinned by its stable name: that device gets no number of its own.
      {2, stm, PortSource::PortsConf, conf + " line 2", "/dev/ttyACM0"},
      {12, stm, PortSource::PortsConf, conf + " line 2", "/dev/ttyACM0"},
      // The others take the free numbers in order, the FTDI cable too,
      // though the ports.conf line that named it lost to K58TA_COM1.
      {3, "/dev/ttyUSB0", PortSource::Found, "", "/dev/ttyUSB0"},
      {4, "/dev/ttyS0", PortSource::Found, "", "/dev/ttyS0"},
      {5, "/dev/x", PortSource::PortsConf, conf + " line 4", ""},
      {6, "", PortSource::None, "", ""},
      {9, "", PortSource::None, "", ""},
      {10, "", PortSource::None, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    std::vector<std::string> warnings;
    const PortMapping m = MapComPort(c.number, pc, &warnings);
    // Only the last digit of the number counts: 12 becomes COM2 and 10 becomes 0, which has no
    // device.
    EXPECT_EQ(m.number, c.number % 10);
    EXPECT_EQ(m.path, c.path);
    EXPECT_EQ(m.source, c.source);
    EXPECT_EQ(m.origin, c.origin);
    // Set only when the path leads to one of the devices found. For /tmp/k58ta or /dev/x it is
    // empty although the port itself is mapped.
    EXPECT_EQ(m.device ? m.device->path : "", c.device);
    // K58TA_COM1 decides COM1 alone: ports.conf is not read for it.
    EXPECT_EQ(warnings, c.number == 1
                            ? std::vector<std::string>{}
                            : std::vector<std::string>{conf + " line 3: ignored: expected "
                                                              "COMn=/path/to/device or "
                                                              "COMn=rfc2217://HOST:PORT"});
  }
}

// A warning says what happens to its line, in the user's language: ignored,
// or (a COM number named again) taking the earlier line's place.
TEST_F(PortMapTest, WarningsSayWhatBecomesOfTheLineInEitherLanguage) {
  WriteConf("COM2=/dev/ttyS0\nCOM2=/dev/ttyS1\nCOM3=ttyS2\nCOM4=rfc2217://[::1\n");
  const struct {
    Language language;
    std::vector<std::string> warnings;
  } cases[] = {
      {Language::English,
       {conf + " line 2: COM2 was named on line 1 already; line 2 names it instead",
        conf + " line 3: ignored: the device must be an absolute path such as /dev/ttyUSB0",
        conf + " line 4: ignored: rfc2217://[::1 is no network address: the IPv6 address has "
               "no closing ']'"}},
      {Language::Japanese,
       {conf + " 2 行目: COM2 は 1 行目でも指定されています。2 行目の指定を使います",
        conf + " 3 行目を無視しました: デバイスは /dev/ttyUSB0 のような絶対パスで指定してください",
        conf + " 4 行目を無視しました: rfc2217://[::1 はネットワークアドレスとして正しくありません: "
               "IPv6 アドレスを閉じる ']' がありません"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    const PortTable table = PinnedComPorts(&warnings, 0, c.language);
    // The replacing line takes effect as well as being warned about, whatever the language of the
    // warning.
    EXPECT_EQ(table[2].path, "/dev/ttyS1");
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST_F(PortMapTest, EveryDeviceFoundHasOneNumberAndTheRestHaveNone) {
  const struct {
    // The text to write. The fixture's member of the same name is the path it is written to.
    std::string conf;
    std::vector<std::string> paths;  // COM1 to COM9
  } cases[] = {
      {"", {"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0", "", "", "", "", "", ""}},
      // A pin to a device found moves it; the others close up.
      {"COM7=/dev/ttyUSB0\n",
       {"/dev/ttyACM0", "/dev/ttyS0", "", "", "", "", "/dev/ttyUSB0", "", ""}},
      // A pin to a device not found takes its number from the devices.
      {"COM1=/dev/ttyUSB7\n",
       {"/dev/ttyUSB7", "/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conf);
    WriteConf(c.conf);
    // Asks for the whole table at once. Slot 0 is skipped below, so paths[n - 1] belongs to COMn.
    const PortTable table = MapComPorts(pc);
    for (int n = 1; n <= 9; ++n)
      EXPECT_EQ(table[static_cast<std::size_t>(n)].path, c.paths[static_cast<std::size_t>(n - 1)]);
  }
  // Nothing present: no number has a device.
  WriteConf("");
  const PortTable none = MapComPorts(SysfsSerialDevices(DeviceTree::Recorded("vm")));
  // Covers slot 0 as well, which must have no source either.
  for (const PortMapping& m : none) EXPECT_EQ(m.source, PortSource::None) << m.number;
}

TEST_F(PortMapTest, AMissingFileIsNoFaultAndAnUnusableOneIsReportedWithoutWaiting) {
  std::vector<std::string> warnings;
  // Neither the file nor its folder has been made yet. That is the usual state of a new user, so
  // the devices found are numbered and nothing is said.
  EXPECT_EQ(MapComPort(1, pc, &warnings).path, "/dev/ttyUSB0");
  EXPECT_TRUE(warnings.empty());

  std::filesystem::create_directories(std::filesystem::path(conf).parent_path());
  // Indexed by the numeric value of the odd kind, so the order here must follow the order of that
  // enumeration.
  const std::string said[] = {": cannot be read: not a regular file but a FIFO",
                              ": cannot be read: not a regular file but a folder",
                              ": cannot be read: 65537 bytes, more than the 65536 allowed",
                              ": cannot be read: Too many levels of symbolic links"};
  for (const test::OddFile& odd : test::kOddFiles) {
    SCOPED_TRACE(odd.what);
    // The limit is passed so that the oversized file can be made just too large: 65537 bytes
    // against the 65536 allowed.
    test::MakeOddFile(odd.kind, conf, kLargestPortsConf);
    const std::string warning = conf + said[static_cast<int>(odd.kind)];
    warnings.clear();
    // An unusable file counts as one that pins nothing, so the first device found still becomes
    // COM1.
    EXPECT_EQ(MapComPort(1, pc, &warnings).path, "/dev/ttyUSB0");
    EXPECT_EQ(warnings, std::vector<std::string>{warning});
    warnings.clear();
    // Maps all the numbers but expects a single warning: the fault in the file must not be
    // repeated for each COM number.
    MapComPorts(pc, &warnings);
    EXPECT_EQ(warnings, std::vector<std::string>{warning});
    // Named by K58TA_COM1, COM1 needs no ports.conf: nothing is said of it.
    ScopedEnv com1("K58TA_COM1", "/dev/ttyS4");
    // The list is cleared because calls add to it. com1 goes out of scope at the end of this pass,
    // so the next kind of file starts without the variable again.
    warnings.clear();
    EXPECT_EQ(MapComPort(1, pc, &warnings).path, "/dev/ttyS4");
    EXPECT_TRUE(warnings.empty());
  }
}

TEST_F(PortMapTest, TheFileAndTheDevicesAreReadAgainAtEveryOpen) {
  WriteConf("COM1=/dev/ttyUSB0\n");
  EXPECT_EQ(MapComPort(1, pc).path, "/dev/ttyUSB0");
  WriteConf("COM1=/dev/ttyUSB1\n");
  // The recorded tree has no ttyUSB1. A pinned path is taken as written, whether or not the device
  // is present.
  EXPECT_EQ(MapComPort(1, pc).path, "/dev/ttyUSB1");

  // A cable plugged in since counts.
  WriteConf("");
  DeviceTree tree("vm");
  // Made once, before the cable is plugged in. The last check uses the same object, so it passes
  // only if the tree is scanned at each call and not when the object is built.
  const SysfsSerialDevices present(tree.Root());
  EXPECT_EQ(MapComPort(1, present).path, "");
  tree.Plug(ProlificCable());
  EXPECT_EQ(MapComPort(1, present).path, "/dev/ttyUSB1");
}

// An unset, empty or relative XDG_CONFIG_HOME falls back to .config under HOME. Without a usable
// HOME there is no path at all, instead of one relative to the current folder.
TEST(PortsConfPath, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* config;
    const char* home;
    std::string path;
  } cases[] = {
      {"/cfg", "/home/u", "/cfg/k58ta/ports.conf"},
      {nullptr, "/home/u", "/home/u/.config/k58ta/ports.conf"},
      {"", "/home/u", "/home/u/.config/k58ta/ports.conf"},
      {"relative/cfg", "/home/u", "/home/u/.config/k58ta/ports.conf"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    ScopedEnv config("XDG_CONFIG_HOME", c.config);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(PortsConfPath(), c.path)
        << (c.config ? c.config : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace k58
