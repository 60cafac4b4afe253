#pragma once

#include <optional>
#include <string>
#include <vector>

#include "language/Language.h"

namespace k58 {

// A serial line the system really has: a USB-serial cable or a UART.
struct FoundDevice {
  enum class Kind { Usb, Uart };

  std::string path;        // the device node, "/dev/ttyUSB0"
  std::string stableName;  // "/dev/serial/by-id/...", empty when udev gave it none
  Kind kind = Kind::Uart;
  // USB: what the device says of itself; any of them may be missing.
  std::string manufacturer;
  std::string product;
  std::string serial;
  std::string vendorId;   // "0403"; for a PCI card, the card's vendor
  std::string productId;  // "6001"; for a PCI card, the card's device id
  // UART.
  std::string bus;       // "pnp", "platform", "pci", "amba", ...
  std::string driver;    // "serial8250", "uart-pl011", ...
  std::string ioPort;    // "0x3f8" when the UART sits in I/O space
  std::string uartType;  // "16550A" when the serial core names it
  // errno of an access check for reading and writing; 0: this user may open it.
  int access = 0;
};

// What a person recognises the device by: the USB strings and ids, or that it
// is an on-board or PCI serial port and where.
std::string Describe(const FoundDevice& device, Language language);

// The serial devices present, in the order the COM numbers go to them:
// USB-serial devices by stable name, then UARTs by number.
class SerialDevicesPresent {
 public:
  virtual ~SerialDevicesPresent() = default;
  virtual std::vector<FoundDevice> Find() const = 0;
  // Where a path leads, links followed (a by-id name leads to its node); the
  // path itself when it leads nowhere.
  virtual std::string Canonical(const std::string& path) const = 0;
  // Folders whose changes mean that a device came or went.
  virtual std::vector<std::string> WatchedDirectories() const = 0;
};

// The kernel's tty class in sysfs and udev's /dev/serial/by-id, read under a
// root folder that stands for "/" (empty for the running system). Nothing
// outside the root is read, whatever the links inside it say.
class SysfsSerialDevices final : public SerialDevicesPresent {
 public:
  explicit SysfsSerialDevices(std::string root = {});

  std::vector<FoundDevice> Find() const override;
  std::string Canonical(const std::string& path) const override;
  std::vector<std::string> WatchedDirectories() const override;

  // The path as seen from the root with every link followed and ".." kept
  // inside it; nothing when a part of it does not exist.
  std::optional<std::string> Resolve(const std::string& path) const;

 private:
  std::optional<FoundDevice> Decode(const std::string& name,
                                    const std::vector<std::string>& consoles) const;
  void DecodeUsb(const std::string& usbDevice, FoundDevice& device) const;
  void DecodeUart(const std::string& ttyDir, std::string hardware, FoundDevice& device) const;
  std::string Attribute(const std::string& dir, const char* name) const;
  std::string LinkName(const std::string& path) const;
  bool Exists(const std::string& path) const { return Resolve(path).has_value(); }

  std::string root_;
};

// A fixed list, for rendering the windows with a device to show.
class RecordedSerialDevices final : public SerialDevicesPresent {
 public:
  explicit RecordedSerialDevices(std::vector<FoundDevice> devices) : devices_(std::move(devices)) {}
  std::vector<FoundDevice> Find() const override { return devices_; }
  std::string Canonical(const std::string& path) const override { return path; }
  std::vector<std::string> WatchedDirectories() const override { return {}; }

 private:
  std::vector<FoundDevice> devices_;
};

// The running system's devices.
const SerialDevicesPresent& SystemSerialDevices();

// Puts devices into COM-number order.
void SortForComNumbers(std::vector<FoundDevice>& devices);

}  // namespace k58
