// A USB-serial cable's own strings, as the kernel shows them in sysfs: any
// device plugged in chooses its maker, product and serial number. The input
// is those three, the two ids and the tty's uevent file, cut at 0x1F.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "cli/PortsReport.h"
#include "platform/PortNames.h"
#include "platform/SerialDevices.h"

using namespace k58;
using fuzz::Require;

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsb = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
constexpr const char* kTty =
    "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0";

void Write(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool HasControl(std::string_view text) {
  for (const unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts = fuzz::Split(fuzz::Bytes(data, size), "\x1f", 6);
  const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string_view(); };

  const fuzz::ScopedFolder folder;
  const fs::path root = folder.File("");
  const fs::path usb = root / (kUsb + 1);
  const fs::path tty = root / (kTty + 1);
  fs::create_directories(tty);
  fs::create_directories(root / "sys/class/tty");
  fs::create_directories(root / "dev");
  fs::create_symlink(std::string("../../") + (kTty + 5), root / "sys/class/tty/ttyUSB0");
  fs::create_symlink("../../../ttyUSB0", tty / "device");
  const char* names[] = {"manufacturer", "product", "serial", "idVendor", "idProduct"};
  for (std::size_t i = 0; i < 5; ++i) Write(usb / names[i], part(i));
  Write(tty / "uevent", part(5));
  Write(root / "dev/ttyUSB0", "");

  const SysfsSerialDevices present(root.string());
  const std::vector<FoundDevice> found = present.Find();
  Require(found.size() == 1, "the one cable is found, whatever it calls itself");
  const FoundDevice& device = found.front();
  Require(device.kind == FoundDevice::Kind::Usb, "the cable is a USB device");

  // The node is a plain name below /dev, never a way out of it.
  Require(device.path.starts_with("/dev/") && device.path.size() > 5, "the node is below /dev",
          device.path);
  Require(!HasControl(device.path), "the node has no control characters", device.path);
  for (const auto& step : fs::path(device.path))
    Require(step != "." && step != "..", "the node's path does not climb", device.path);

  // What the device says of itself is one line and cannot steer a terminal.
  for (const std::string* text :
       {&device.manufacturer, &device.product, &device.serial, &device.vendorId, &device.productId})
    Require(!HasControl(*text), "a device string has no control characters", *text);
  for (const Language language : {Language::English, Language::Japanese}) {
    const std::string described = Describe(device, language);
    Require(!described.empty() && !HasControl(described), "the description is one plain line",
            described);
  }

  // k58ta ports shows it as one row of its table, and as JSON a script can read.
  PortTable table{};
  table[1].number = 1;
  table[1].path = device.path;
  table[1].source = PortSource::Found;
  table[1].device = device;
  for (const Language language : {Language::English, Language::Japanese}) {
    const std::string text = cli::PortsTable(table, language);
    Require(std::count(text.begin(), text.end(), '\n') == 10, "the table has a row per port", text);
  }
  const std::string json = cli::PortsJson(table);
  Require(fuzz::IsUtf8(json), "the JSON is UTF-8", json);
  return 0;
}
