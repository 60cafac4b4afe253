#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/SerialDevices.h"
#include "support/DeviceTree.h"

namespace k58 {
namespace {

const char* kFtdi = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
const char* kStm =
    "/dev/serial/by-id/usb-STMicroelectronics_STM32_Virtual_ComPort_6D8A33A45055-if00";
const char* kProlific =
    "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0";

std::vector<std::string> Paths(const std::vector<FoundDevice>& devices) {
  std::vector<std::string> paths;
  for (const FoundDevice& d : devices) paths.push_back(d.path);
  return paths;
}

// The PC's two cables and its one real UART; not the three 8250 ports with
// no UART behind them, the console, the virtual terminals or the ptys.
TEST(SerialDiscovery, FindsWhatARecordedPcReallyHas) {
  const std::vector<FoundDevice> found = SysfsSerialDevices(DeviceTree::Recorded("pc")).Find();
  ASSERT_EQ(Paths(found), (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0"}));
  struct Expected {
    FoundDevice::Kind kind;
    std::string stableName;
    std::string english;
    std::string japanese;
  } expected[] = {
      {FoundDevice::Kind::Usb, kFtdi, "FTDI FT232R USB UART (USB 0403:6001, serial A50285BI)",
       "FTDI FT232R USB UART（USB 0403:6001、シリアル番号 A50285BI）"},
      {FoundDevice::Kind::Usb, kStm,
       "STMicroelectronics STM32 Virtual ComPort (USB 0483:5740, serial 6D8A33A45055)",
       "STMicroelectronics STM32 Virtual ComPort（USB 0483:5740、シリアル番号 6D8A33A45055）"},
      {FoundDevice::Kind::Uart, "", "on-board serial port (16550A, I/O 0x3f8)",
       "内蔵シリアルポート（16550A、I/O 0x3f8）"},
  };
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(found[i].path);
    EXPECT_EQ(found[i].kind, expected[i].kind);
    EXPECT_EQ(found[i].stableName, expected[i].stableName);
    EXPECT_EQ(Describe(found[i], Language::English), expected[i].english);
    EXPECT_EQ(Describe(found[i], Language::Japanese), expected[i].japanese);
  }
  EXPECT_EQ(found[2].bus, "pnp");  // found behind the serial core's own devices
}

TEST(SerialDiscovery, AUartThatCarriesTheKernelsConsoleIsNoPort) {
  EXPECT_TRUE(SysfsSerialDevices(DeviceTree::Recorded("vm")).Find().empty());
  // Told by the port's own flag as well as by the console's list.
  DeviceTree tree("vm");
  tree.Remove("/sys/devices/virtual/tty/console/active");
  EXPECT_TRUE(SysfsSerialDevices(tree.Root()).Find().empty());
  tree.Remove("/sys/devices/pnp0/00:00/00:00:0/00:00:0.0/tty/ttyS0/console");
  EXPECT_EQ(Paths(SysfsSerialDevices(tree.Root()).Find()), std::vector<std::string>{"/dev/ttyS0"});
}

// USB cables by stable name, whichever ttyUSBn the kernel gave them, then
// UARTs by number: a replugged cable keeps its place.
TEST(SerialDiscovery, OrdersCablesByStableNameAndKeepsTheOrderWhenOneIsReplugged) {
  DeviceTree tree("pc");
  const SysfsSerialDevices present(tree.Root());
  const UsbCable prolific = ProlificCable("1-1", "ttyUSB1");
  tree.Plug(prolific);
  std::vector<FoundDevice> found = present.Find();
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].stableName, kFtdi);
  EXPECT_EQ(found[1].stableName, kProlific);
  EXPECT_EQ(found[2].stableName, kStm);
  EXPECT_EQ(found[3].path, "/dev/ttyS0");
  EXPECT_EQ(Describe(found[1], Language::English),
            "Prolific Technology Inc. USB-Serial Controller (USB 067b:2303)");

  // Unplugged and plugged into another socket while the FTDI cable was out:
  // the kernel names them the other way round now.
  tree.Unplug(prolific);
  tree.Remove("/sys/class/tty/ttyUSB0");
  tree.Remove("/dev/ttyUSB0");
  tree.Remove("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  tree.Plug(ProlificCable("1-4", "ttyUSB0"));
  tree.Plug({"1-5", "ttyUSB1", "0403", "6001", "FTDI", "FT232R USB UART", "A50285BI", "ftdi_sio",
             "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"});
  found = present.Find();
  EXPECT_EQ(Paths(found), (std::vector<std::string>{"/dev/ttyUSB1", "/dev/ttyUSB0", "/dev/ttyACM0",
                                                    "/dev/ttyS0"}));
  EXPECT_EQ(found[0].stableName, kFtdi);

  // A second on-board UART comes after the first, a cable without a stable
  // name (no udev) after those with one.
  tree.Link("/sys/class/tty/ttyS10", "../../devices/pnp0/00:05/00:05:0/00:05:0.0/tty/ttyS10");
  tree.Write("/sys/devices/pnp0/00:05/00:05:0/00:05:0.0/tty/ttyS10/type", "4\n");
  tree.Link("/sys/devices/pnp0/00:05/00:05:0/00:05:0.0/tty/ttyS10/device", "../../../00:05:0.0");
  tree.Write("/dev/ttyS10", "");
  UsbCable bare = ProlificCable("1-6", "ttyUSB2");
  bare.stableName.clear();
  tree.Plug(bare);
  EXPECT_EQ(Paths(present.Find()),
            (std::vector<std::string>{"/dev/ttyUSB1", "/dev/ttyUSB0", "/dev/ttyACM0",
                                      "/dev/ttyUSB2", "/dev/ttyS0", "/dev/ttyS10"}));
}

TEST(SerialDiscovery, DescribesPciCardsPlatformUartsAndCablesThatSayLittle) {
  DeviceTree tree("pc");
  // An Oxford PCIe card in I/O space and an ARM board's PL011 in memory.
  const std::string card = "/sys/devices/pci0000:00/0000:00:1c.0/0000:03:00.0";
  tree.Write(card + "/vendor", "0x1415\n");
  tree.Write(card + "/device", "0xc158\n");
  tree.Link(card + "/subsystem", "../../../../bus/pci");
  tree.Link(card + "/driver", "../../../../bus/pci/drivers/serial");
  const std::string cardPort = card + "/0000:03:00.0:0/0000:03:00.0:0.0";
  tree.Link(cardPort + "/subsystem", "../../../../../../bus/serial-base");
  tree.Link(card + "/0000:03:00.0:0/subsystem", "../../../../../bus/serial-base");
  tree.Link("/sys/class/tty/ttyS4", "../../devices" + cardPort.substr(12) + "/tty/ttyS4");
  tree.Write(cardPort + "/tty/ttyS4/type", "14\n");
  tree.Write(cardPort + "/tty/ttyS4/io_type", "0\n");
  tree.Write(cardPort + "/tty/ttyS4/port", "0xE000\n");
  tree.Link(cardPort + "/tty/ttyS4/device", "../../../0000:03:00.0:0.0");
  const std::string pl011 = "/sys/devices/platform/soc/fe201000.serial";
  tree.Link(pl011 + "/subsystem", "../../../../bus/amba");
  tree.Link(pl011 + "/driver", "../../../../bus/amba/drivers/uart-pl011");
  tree.Link("/sys/class/tty/ttyAMA0", "../../devices/platform/soc/fe201000.serial/tty/ttyAMA0");
  tree.Write(pl011 + "/tty/ttyAMA0/type", "32\n");
  tree.Write(pl011 + "/tty/ttyAMA0/io_type", "2\n");
  tree.Write(pl011 + "/tty/ttyAMA0/port", "0x0\n");
  tree.Link(pl011 + "/tty/ttyAMA0/device", "../../../fe201000.serial");
  UsbCable plain = {
      "1-7", "ttyUSB5", "1a86", "7523", "", "", "", "ch341", "usb-1a86_USB_Serial-if00-port0"};
  tree.Plug(plain);
  // A product string that repeats the maker's name is not doubled.
  tree.Plug({"1-8", "ttyUSB6", "10c4", "ea60", "Silicon Labs",
             "Silicon Labs CP2102 USB to UART Bridge Controller", "0001", "cp210x",
             "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0"});

  std::vector<std::pair<std::string, std::string>> described;
  for (const FoundDevice& d : SysfsSerialDevices(tree.Root()).Find())
    described.emplace_back(d.path, Describe(d, Language::English));
  EXPECT_EQ(described,
            (std::vector<std::pair<std::string, std::string>>{
                {"/dev/ttyUSB5", "USB-serial device (USB 1a86:7523)"},
                {"/dev/ttyUSB0", "FTDI FT232R USB UART (USB 0403:6001, serial A50285BI)"},
                {"/dev/ttyACM0",
                 "STMicroelectronics STM32 Virtual ComPort (USB 0483:5740, serial 6D8A33A45055)"},
                {"/dev/ttyUSB6",
                 "Silicon Labs CP2102 USB to UART Bridge Controller (USB 10c4:ea60, serial 0001)"},
                {"/dev/ttyAMA0", "on-board serial port (driver uart-pl011)"},
                {"/dev/ttyS0", "on-board serial port (16550A, I/O 0x3f8)"},
                {"/dev/ttyS4", "PCI serial port (1415:c158, NS16550A, I/O 0xe000)"},
            }));
}

// A cable chooses its own strings: none of them may steer a terminal or
// break the one line its port is listed on.
TEST(SerialDiscovery, ACablesStringsStayOnePlainLine) {
  DeviceTree tree("vm");
  tree.Plug({"1-1", "ttyUSB0", "0403", "6001", "Evil\x1b[2J", "Cable\nCOM2  /dev/ttyS0", "S\x07N",
             "ftdi_sio", "usb-Evil-if00-port0"});
  const std::vector<FoundDevice> found = SysfsSerialDevices(tree.Root()).Find();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(Describe(found[0], Language::English),
            "Evil?[2J Cable?COM2  /dev/ttyS0 (USB 0403:6001, serial S?N)");
}

// Links that lead out of the root are followed as if the root were "/", so
// nothing outside it is read: not a device, not a string.
TEST(SerialDiscovery, NeverReadsOutsideItsRoot) {
  DeviceTree outside("pc");  // a whole machine's worth of devices next door
  DeviceTree tree("vm");
  const std::string up = "../../../../../../../../../../../../../../../..";
  tree.Link("/sys/class/tty/ttyUSB0",
            up + outside.Root() +
                "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0");
  tree.Link("/dev/serial/by-id/usb-escape", up + outside.Root() + "/dev/ttyUSB0");
  EXPECT_TRUE(SysfsSerialDevices(tree.Root()).Find().empty());

  // The same with absolute links, and a device whose strings lead out.
  DeviceTree pc("pc");
  const std::string ftdi = DeviceTree::kHub + "/1-2";
  pc.Remove(ftdi + "/product");
  pc.Link(ftdi + "/product", outside.Path(ftdi + "/manufacturer"));
  pc.Remove(ftdi + "/serial");
  pc.Link(ftdi + "/serial", up + outside.Path(ftdi + "/serial"));
  pc.Link("/sys/class/tty/ttyUSB9", outside.Path("/sys/class/tty/ttyUSB0"));
  const std::vector<FoundDevice> found = SysfsSerialDevices(pc.Root()).Find();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].product, "");
  EXPECT_EQ(found[0].serial, "");

  const SysfsSerialDevices inTree(pc.Root());
  EXPECT_EQ(inTree.Resolve("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
            "/dev/ttyUSB0");
  EXPECT_EQ(inTree.Resolve("/sys/class/tty/ttyS0/device/../.."), "/sys/devices/pnp0/00:04");
  EXPECT_EQ(inTree.Resolve("/../../dev/ttyS0"), "/dev/ttyS0");
  EXPECT_EQ(inTree.Resolve("/dev/ttyS9"), std::nullopt);
  pc.Link("/dev/loop", "/dev/loop");
  EXPECT_EQ(inTree.Resolve("/dev/loop"), std::nullopt);
}

// Discovery needs no privileges, and says whether this user may open a device.
TEST(SerialDiscovery, TellsWhetherThisUserMayOpenEachDevice) {
  DeviceTree tree("pc");
  ASSERT_EQ(::chmod(tree.Path("/dev/ttyACM0").c_str(), 0), 0);
  const std::vector<FoundDevice> found = SysfsSerialDevices(tree.Root()).Find();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].access, 0);
  // Root may open anything.
  EXPECT_EQ(found[1].access, ::geteuid() == 0 ? 0 : EACCES);
}

}  // namespace
}  // namespace k58
