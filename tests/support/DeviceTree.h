#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace k58 {

// A USB-serial cable as the kernel and udev show it once it is plugged in.
struct UsbCable {
  std::string socket;  // "1-1": port 1 of the recorded root hub
  std::string tty;     // "ttyUSB1"
  std::string vendorId;
  std::string productId;
  std::string manufacturer;
  std::string product;
  std::string serial;      // empty: the cable reports none
  std::string driver;      // "pl2303"
  std::string stableName;  // the by-id name, without its folder; empty: none
};

// One of the recorded trees under tests/platform/sysfs, copied into a folder
// of its own so that a test can plug cables in and out.
class DeviceTree {
 public:
  explicit DeviceTree(const std::string& recorded) {
    std::string pattern = (std::filesystem::temp_directory_path() / "k58tree-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::copy(
        Recorded(recorded), root_,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
  }
  ~DeviceTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  DeviceTree(const DeviceTree&) = delete;
  DeviceTree& operator=(const DeviceTree&) = delete;

  static std::string Recorded(const std::string& name) {
    return std::string(K58_DEVICE_TREES) + "/" + name;
  }
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& inside) const { return root_ + inside; }

  void Write(const std::string& inside, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(Path(inside)).parent_path());
    std::ofstream(Path(inside)) << text;
  }
  void Link(const std::string& inside, const std::string& target) const {
    std::filesystem::create_directories(std::filesystem::path(Path(inside)).parent_path());
    std::filesystem::create_symlink(target, Path(inside));
  }
  void Remove(const std::string& inside) const {
    std::error_code ignored;
    std::filesystem::remove_all(Path(inside), ignored);
  }

  // In the kernel's order: the devices in sysfs, then the node udev makes in
  // /dev, then its stable name.
  void Plug(const UsbCable& c) const {
    const std::string device = kHub + "/" + c.socket;
    Write(device + "/idVendor", c.vendorId + "\n");
    Write(device + "/idProduct", c.productId + "\n");
    Write(device + "/manufacturer", c.manufacturer + "\n");
    Write(device + "/product", c.product + "\n");
    if (!c.serial.empty()) Write(device + "/serial", c.serial + "\n");
    const std::string interface = device + "/" + c.socket + ":1.0";
    Write(interface + "/bInterfaceNumber", "00\n");
    Link(interface + "/driver", "../../../../../../bus/usb/drivers/" + c.driver);
    const std::string port = interface + "/" + c.tty;
    Link(port + "/driver", "../../../../../../../bus/usb-serial/drivers/" + c.driver);
    Link(port + "/subsystem", "../../../../../../../bus/usb-serial");
    const std::string tty = port + "/tty/" + c.tty;
    Write(tty + "/dev", "188:1\n");
    Write(tty + "/uevent", "MAJOR=188\nMINOR=1\nDEVNAME=" + c.tty + "\n");
    Link(tty + "/device", "../../../" + c.tty);
    Link("/sys/class/tty/" + c.tty,
         "../../devices" + tty.substr(std::string("/sys/devices").size()));
    Write("/dev/" + c.tty, "");
    if (!c.stableName.empty()) Link("/dev/serial/by-id/" + c.stableName, "../../" + c.tty);
  }
  // The cable pulled out: udev's names go first, then the kernel's.
  void Unplug(const UsbCable& c) const {
    if (!c.stableName.empty()) Remove("/dev/serial/by-id/" + c.stableName);
    Remove("/dev/" + c.tty);
    Remove("/sys/class/tty/" + c.tty);
    Remove(kHub + "/" + c.socket);
  }

  inline static const std::string kHub = "/sys/devices/pci0000:00/0000:00:14.0/usb1";

 private:
  std::string root_;
};

// A Prolific cable, which reports no serial number.
inline UsbCable ProlificCable(const std::string& socket = "1-1",
                              const std::string& tty = "ttyUSB1") {
  return {socket,
          tty,
          "067b",
          "2303",
          "Prolific Technology Inc.",
          "USB-Serial Controller",
          "",
          "pl2303",
          "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0"};
}

}  // namespace k58
