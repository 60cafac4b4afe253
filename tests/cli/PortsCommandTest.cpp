// k58ta ports, and what a port without a device does to the other commands,
// over recorded device trees.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "CliFixtures.h"
#include "platform/SerialDevices.h"
#include "startup/TempDir.h"
#include "support/DeviceTree.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

// Runs k58ta over recorded device trees and checks how COM1 to COM9 are matched to devices, in
// text and in JSON. A number gets its device from a K58TA_COMn variable, from ports.conf or from
// the devices found in the tree, and each test sets up these sources before it calls Run. The
// scripted device and the virtual clock are shared by the runs of one test, so they also show
// whether a command opened a port or waited.
class PortsCommand : public ::testing::Test {
 protected:
  PortsCommand() {
    // Clears the nine variables for the length of the test, so that settings of the machine it
    // runs on cannot change the listing. A test that needs one sets it afterwards with its own
    // ScopedEnv, which ends before these do.
    for (int n = 1; n <= 9; ++n)
      vars.push_back(std::make_unique<ScopedEnv>("K58TA_COM" + std::to_string(n), nullptr));
  }
  test::CliResult Run(std::vector<std::string> args, const SerialDevicesPresent& present,
                      cli::Language language = cli::Language::English) {
    return test::RunK58ta(args, device, clock, language, false, "", "", present);
  }
  void WriteConf(const std::string& text) {
    // The configuration folder starts without a k58ta directory, so it is made before the file is
    // written. An existing one is no error.
    std::filesystem::create_directories(config.Path() / "k58ta");
    TempDir::Write(config.File("k58ta/ports.conf"), text);
  }

  TempDir config;
  // Points the configuration lookup at the temporary folder. It must be declared after config,
  // because members are initialised in order of declaration and this one uses its path.
  ScopedEnv home{"XDG_CONFIG_HOME", config.Path().c_str()};
  std::vector<std::unique_ptr<ScopedEnv>> vars;
  VirtualClock clock;
  // Built on the clock above, so it has to stay below it, just as the devices further down need
  // the tree's root.
  ScriptedDevice device{clock};
  DeviceTree tree{"pc"};
  SysfsSerialDevices pc{tree.Root()};
};

TEST_F(PortsCommand, ListsEveryNumberWithItsDeviceAndWhereItCameFrom) {
  // /dev/ttyACM0 is named here for COM6 by its stable name, so it is expected there and not also
  // under the free COM3.
  WriteConf(
      "COM6=/dev/serial/by-id/usb-STMicroelectronics_STM32_Virtual_ComPort_6D8A33A45055-if00\n");
  // This path does not exist. The number is still listed, with its source and "no: missing", and
  // no found device takes its place.
  ScopedEnv com4("K58TA_COM4", "/tmp/ta1");
  const test::CliResult result = Run({"ports"}, pc);
  EXPECT_EQ(result.code, cli::kExitOk);
  EXPECT_EQ(result.err, "");
  // The blanks of the empty description column.
  const std::string none = "—" + std::string(78, ' ') + "—";
  const std::vector<std::string> lines = {
      "port  device        may open     from               description" + std::string(68, ' ') +
          "stable name",
      "COM1  /dev/ttyUSB0  yes          found              FTDI FT232R USB UART (USB 0403:6001, "
      "serial A50285BI)                          "
      "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
      "COM2  /dev/ttyS0    yes          found              on-board serial port (16550A, I/O "
      "0x3f8)                                       —",
      "COM3  —             —            —                  " + none,
      "COM4  /tmp/ta1      no: missing  K58TA_COM4         " + none,
      "COM5  —             —            —                  " + none,
      "COM6  /dev/ttyACM0  yes          ports.conf line 1  STMicroelectronics STM32 Virtual "
      "ComPort (USB 0483:5740, serial 6D8A33A45055)  "
      "/dev/serial/by-id/usb-STMicroelectronics_STM32_Virtual_ComPort_6D8A33A45055-if00",
      "COM7  —             —            —                  " + none,
      "COM8  —             —            —                  " + none,
      "COM9  —             —            —                  " + none,
  };
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  // Compared as a whole, so column widths, the order of the rows and the last newline all count.
  EXPECT_EQ(result.out, expected);
  // Listing must neither send a line nor open the port.
  EXPECT_TRUE(device.Lines().empty());
  EXPECT_EQ(device.OpenCount(), 0);  // no adapter needed

  // Japanese characters take two columns each: the heading ポート is 6 wide, and with the gap of 2
  // the next column starts at 8, so the 4 letters of COM1 are followed by 4 blanks.
  const test::CliResult japanese = Run({"ports"}, pc, cli::Language::Japanese);
  EXPECT_NE(japanese.out.find("ポート  デバイス"), std::string::npos) << japanese.out;
  for (const char* part : {"COM1    /dev/ttyUSB0  可    ", "  検出    ",
                           "  FTDI FT232R USB UART（USB 0403:6001、シリアル番号 A50285BI）  ",
                           "  不可（見つかりません）  K58TA_COM4  "})
    EXPECT_NE(japanese.out.find(part), std::string::npos) << part << "\n" << japanese.out;
  EXPECT_NE(japanese.out.find("ports.conf 1 行目"), std::string::npos) << japanese.out;
}

TEST_F(PortsCommand, SaysWhenThisUserMayNotOpenADevice) {
  // The device is made up by hand, with the refusal as an errno value, so the result does not
  // depend on the rights of the user who runs the tests. Root, for one, may open almost any
  // device.
  FoundDevice refused;
  refused.path = "/dev/ttyS0";
  refused.access = EACCES;
  const RecordedSerialDevices present({refused});
  const test::CliResult result = Run({"ports"}, present);
  EXPECT_NE(result.out.find("COM1  /dev/ttyS0  no: permission  found"), std::string::npos)
      << result.out;
  const test::CliResult json = Run({"ports", "--json"}, present);
  EXPECT_EQ(nlohmann::json::parse(json.out)[0]["problem"], "permission");
}

TEST_F(PortsCommand, GivesScriptsTheSameAsJson) {
  ScopedEnv com4("K58TA_COM4", "/tmp/ta1");
  const test::CliResult result = Run({"ports", "--json"}, pc);
  EXPECT_EQ(result.code, cli::kExitOk);
  const nlohmann::json ports = nlohmann::json::parse(result.out);
  ASSERT_TRUE(ports.is_array());
  // One entry for each number, so the index is the number less one: ports[3] is COM4.
  ASSERT_EQ(ports.size(), 9u);
  const char* kCable = R"json({
    "port": "COM1", "device": "/dev/ttyUSB0", "path": "/dev/ttyUSB0",
    "stableName": "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
    "description": "FTDI FT232R USB UART (USB 0403:6001, serial A50285BI)",
    "source": "found", "origin": null, "network": null, "mayOpen": true, "problem": null})json";
  // The whole object is compared, so a missing, renamed or extra key fails as well as a wrong
  // value.
  EXPECT_EQ(ports[0], nlohmann::json::parse(kCable));
  EXPECT_EQ(ports[3]["source"], "environment");
  EXPECT_EQ(ports[3]["origin"], "K58TA_COM4");
  EXPECT_EQ(ports[3]["path"], "/tmp/ta1");
  EXPECT_EQ(ports[3]["mayOpen"], false);
  EXPECT_EQ(ports[3]["problem"], "missing");
  // A number without a device stays in the list with null for the device, so scripts can rely on
  // the positions.
  EXPECT_EQ(ports[4]["source"], "none");
  EXPECT_EQ(ports[4]["device"], nullptr);
  EXPECT_EQ(ports[4]["problem"], "no device");
}

// An address is listed with where it was named, without connecting to it.
TEST_F(PortsCommand, ListsNetworkAddressesWithoutConnecting) {
  ScopedEnv com2("K58TA_COM2", "rfc2217://127.0.0.1:1");
  // An address without a port. Named in a variable, it keeps its row and is marked malformed.
  ScopedEnv com5("K58TA_COM5", "tcp://cabinet");
  // The second line lacks its port too, but in ports.conf such a line is ignored with a message
  // giving its line number.
  WriteConf("COM3=tcp://[::1]:4001\nCOM4=rfc2217://cabinet\n");
  const SysfsSerialDevices vm(DeviceTree::Recorded("vm"));
  const test::CliResult result = Run({"ports"}, vm);
  EXPECT_EQ(result.code, cli::kExitOk);
  EXPECT_NE(
      result.out.find("COM2  rfc2217://127.0.0.1:1  not tried (network)    K58TA_COM2         "
                      "port server (RFC 2217)     —\n"
                      "COM3  tcp://[::1]:4001       not tried (network)    ports.conf line 1  "
                      "port server (raw TCP)      —\n"),
      std::string::npos)
      << result.out;
  EXPECT_NE(result.err.find("line 2: ignored: rfc2217://cabinet is no network address"),
            std::string::npos)
      << result.err;
  // A malformed address is no port server of either kind.
  EXPECT_NE(
      result.out.find("COM5  tcp://cabinet          no: malformed address  K58TA_COM5         "
                      "malformed network address  —\n"),
      std::string::npos)
      << result.out;
  EXPECT_EQ(device.OpenCount(), 0);

  const nlohmann::json ports = nlohmann::json::parse(Run({"ports", "--json"}, vm).out);
  EXPECT_EQ(ports[1]["device"], "rfc2217://127.0.0.1:1");
  EXPECT_EQ(ports[1]["network"], "rfc2217");
  EXPECT_EQ(ports[1]["description"], "port server (RFC 2217)");
  // null means not known, as nothing was tried. The malformed address below has false instead,
  // since it can never be opened.
  EXPECT_EQ(ports[1]["mayOpen"], nullptr);
  EXPECT_EQ(ports[1]["problem"], nullptr);
  EXPECT_EQ(ports[2]["network"], "tcp");
  EXPECT_EQ(ports[2]["description"], "port server (raw TCP)");
  EXPECT_EQ(ports[2]["source"], "ports.conf");
  EXPECT_EQ(ports[4]["network"], nullptr);
  EXPECT_EQ(ports[4]["description"], "malformed network address");
  EXPECT_EQ(ports[4]["mayOpen"], false);
  EXPECT_EQ(ports[4]["problem"], "malformed address");
}

// The search on a number without a device ends before it starts: no 18
// silent attempts.
TEST_F(PortsCommand, ACommandOnANumberWithoutADeviceFailsAtOnce) {
  const SysfsSerialDevices vm(DeviceTree::Recorded("vm"));
  // Without --port the command takes COM1, as the message below shows.
  const test::CliResult result = Run({"info"}, vm);
  EXPECT_EQ(result.code, cli::kExitNoAdapter);
  EXPECT_EQ(device.OpenCount(), 0);
  // The virtual clock has not moved, so no timeout or pause was waited out.
  EXPECT_EQ(clock.Elapsed(), 0.0);
  EXPECT_TRUE(
      result.err.starts_with("k58ta: COM1 has no device: no serial device is present for "
                             "it (\"k58ta ports\" lists what is).\n"))
      << result.err;
  // Said once, without a second line about a device that is not there.
  EXPECT_EQ(result.err.find("k58ta:", 1), std::string::npos) << result.err;

  // The same number finds the cable once it is plugged in.
  DeviceTree tree("vm");
  // Plugged in before the device list is built from this tree, which hides the fixture's tree of
  // the same name.
  tree.Plug(ProlificCable());
  const test::CliResult plugged = Run({"--port", "1", "store"}, SysfsSerialDevices(tree.Root()));
  // COM1 goes to the device present, whatever the number in its own name: here ttyUSB1, not
  // ttyUSB0.
  EXPECT_EQ(device.OpenedPath(), "/dev/ttyUSB1");
  EXPECT_EQ(plugged.code, cli::kExitNoAdapter);  // the scripted line has no adapter
}

}  // namespace
}  // namespace k58
