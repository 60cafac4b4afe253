#include "platform/SerialDevices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <deque>
#include <map>
#include <tuple>
#include <utility>

namespace k58 {

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit
constexpr std::string_view kDevices = "/sys/devices";
constexpr std::string_view kById = "/dev/serial/by-id";

// Empty parts are left out, so "//dev/ttyS0/" gives dev and ttyS0.
std::deque<std::string> Split(std::string_view path) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    if (slash != 0) parts.emplace_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path;
}

std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A folder that cannot be opened counts as empty, and the order of the names is whatever readdir
// gives.
std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* entry = ::readdir(d)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  ::closedir(d);
  return names;
}

// "ttyS10" as ("ttyS", 10), so that ttyS2 comes before ttyS10.
std::tuple<std::string, long, std::string> NumberOrder(const std::string& name) {
  std::size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  const std::string number = name.substr(digits);
  // Nine digits fit a 32-bit long, so stol cannot overflow; a longer number or none sorts as -1.
  // The whole name comes last to separate equal numbers such as 1 and 01.
  return {name.substr(0, digits), number.empty() || number.size() > 9 ? -1 : std::stol(number),
          name};
}

// The 8250 family's names of the serial core's port types; others are left
// unnamed rather than guessed.
std::string UartTypeName(const std::string& type) {
  static const std::map<std::string, std::string> kNames = {
      {"1", "8250"},   {"2", "16450"},   {"3", "16550"},    {"4", "16550A"},
      {"6", "16650"},  {"7", "16650V2"}, {"8", "16750"},    {"10", "16C950"},
      {"11", "16654"}, {"12", "16850"},  {"14", "NS16550A"}};
  const auto it = kNames.find(type);
  return it == kNames.end() ? std::string() : it->second;
}

// What a device says of itself is one line, whatever it sends; a line break
// in it would make one port look like two in a listing.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', '?');
  return text;
}

// "0x1A2B" becomes "1a2b", so ids read with and without the prefix look alike.
std::string HexId(std::string text) {
  text = OneLine(std::move(text));
  if (text.starts_with("0x")) text.erase(0, 2);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The device node's name from the uevent file ("DEVNAME=ttyUSB0"), when it
// is a plain name below /dev.
std::string DeviceNodeName(const std::string& uevent, const std::string& fallback) {
  std::size_t at = 0;
  while (at < uevent.size()) {
    std::size_t end = uevent.find('\n', at);
    if (end == std::string::npos) end = uevent.size();
    const std::string_view line(uevent.data() + at, end - at);
    if (line.starts_with("DEVNAME=")) {
      const std::string name(line.substr(8));
      const std::deque<std::string> parts = Split(name);
      // A name with a subfolder is accepted, but one that is absolute or holds . or .. could lead
      // out of /dev, so the fallback is used for it.
      const bool plain = !name.empty() && name.front() != '/' &&
                         std::none_of(parts.begin(), parts.end(),
                                      [](const std::string& p) { return p == "." || p == ".."; });
      return plain ? name : fallback;
    }
    at = end + 1;
  }
  return fallback;
}

std::string Joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace

SysfsSerialDevices::SysfsSerialDevices(std::string root) : root_(std::move(root)) {
  while (!root_.empty() && root_.back() == '/') root_.pop_back();
}

std::optional<std::string> SysfsSerialDevices::Resolve(const std::string& path) const {
  std::vector<std::string> done;
  std::deque<std::string> todo = Split(path);
  int links = 0;
  while (!todo.empty()) {
    std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (!done.empty()) done.pop_back();  // the root's parent is the root
      continue;
    }
    done.push_back(std::move(part));
    const std::string full = root_ + Join(done);
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISLNK(st.st_mode)) continue;
    // A loop of links ends here, at the 41st link.
    if (++links > kMostLinks) return std::nullopt;
    char target[4096];
    const ssize_t length = ::readlink(full.c_str(), target, sizeof target - 1);
    if (length <= 0) return std::nullopt;
    // The link's own name goes, since a relative target starts from the folder holding the link.
    done.pop_back();
    const std::string_view text(target, static_cast<std::size_t>(length));
    if (text.front() == '/') done.clear();  // absolute: from the root
    const std::deque<std::string> more = Split(text);
    // The target's parts go ahead of what was left, as they may hold links or .. themselves.
    todo.insert(todo.begin(), more.begin(), more.end());
  }
  return Join(done);
}

// Missing, unreadable and empty files all give an empty text, so callers cannot tell them apart.
std::string SysfsSerialDevices::Attribute(const std::string& dir, const char* name) const {
  const std::optional<std::string> path = Resolve(dir + "/" + name);
  if (!path) return {};
  // The path is already resolved, so O_NOFOLLOW refuses a link put there since. O_NONBLOCK keeps
  // the open of a FIFO from waiting for a writer.
  const int fd = ::open((root_ + *path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[4096];
  ssize_t length;
  do {
    length = ::read(fd, buffer, sizeof buffer);
  } while (length < 0 && errno == EINTR);
  ::close(fd);
  std::string text(buffer, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  // The strings come from the device; nothing in them may steer a terminal.
  for (char& c : text) {
    // Line breaks stay, because uevent holds several lines; OneLine replaces them where a single
    // line is needed.
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) c = '?';
  }
  return text;
}

// Takes the last part of the link's target without following it: a subsystem link to ../../bus/pci
// gives pci.
std::string SysfsSerialDevices::LinkName(const std::string& path) const {
  char target[4096];
  const ssize_t length = ::readlink((root_ + path).c_str(), target, sizeof target - 1);
  return length > 0 ? BaseName(std::string(target, static_cast<std::size_t>(length))) : "";
}

std::vector<FoundDevice> SysfsSerialDevices::Find() const {
  // A UART that carries the kernel's console is not free for an adapter.
  std::vector<std::string> consoles;
  std::string active = Attribute("/sys/class/tty/console", "active");
  std::replace(active.begin(), active.end(), '\n', ' ');
  for (std::size_t at = 0; at < active.size();) {
    const std::size_t end = std::min(active.find(' ', at), active.size());
    if (end > at) consoles.push_back(active.substr(at, end - at));
    at = end + 1;
  }

  std::map<std::string, std::string> stableNames;  // node -> by-id name
  for (const std::string& name : DirectoryNames(root_ + std::string(kById))) {
    const std::string link = std::string(kById) + "/" + name;
    if (const std::optional<std::string> node = Resolve(link)) {
      auto [it, added] = stableNames.emplace(*node, link);
      // Several links can lead to one node; the alphabetically first is kept, so the result does
      // not hang on the folder's order.
      if (!added) it->second = std::min(it->second, link);
    }
  }

  std::vector<FoundDevice> found;
  for (const std::string& name : DirectoryNames(root_ + "/sys/class/tty")) {
    std::optional<FoundDevice> device = Decode(name, consoles);
    if (!device) continue;
    if (const auto it = stableNames.find(device->path); it != stableNames.end())
      device->stableName = it->second;
    found.push_back(std::move(*device));
  }
  SortForComNumbers(found);
  return found;
}

std::optional<FoundDevice> SysfsSerialDevices::Decode(
    const std::string& name, const std::vector<std::string>& consoles) const {
  const std::optional<std::string> dir = Resolve("/sys/class/tty/" + name);
  if (!dir) return std::nullopt;
  // Consoles, virtual terminals and pseudo-terminals have no device behind them.
  const std::optional<std::string> hardware = Resolve(*dir + "/device");
  if (!hardware) return std::nullopt;
  // The 8250 driver registers ports on every PC whether a UART answers there
  // or not; those it found nothing at keep the type "unknown" (0).
  const std::string type = Attribute(*dir, "type");
  // A port without a type file, for which Attribute gives an empty text, passes this test.
  if (type == "0") return std::nullopt;
  if (Attribute(*dir, "console") == "Y" ||
      std::find(consoles.begin(), consoles.end(), name) != consoles.end())
    return std::nullopt;

  FoundDevice device;
  device.path = "/dev/" + DeviceNodeName(Attribute(*dir, "uevent"), name);
  std::string usb;
  // Climbs from the tty's hardware to the nearest folder with an idVendor, for example from
  // .../1-2/1-2:1.0/ttyUSB0 to .../1-2. The nearest is the cable itself; a hub further up has an
  // idVendor too. The climb ends at /sys/devices.
  for (std::string at = *hardware; at.size() > kDevices.size(); at = Parent(at)) {
    if (Exists(at + "/idVendor")) {
      usb = at;
      break;
    }
  }
  if (!usb.empty()) {
    DecodeUsb(usb, device);
  } else {
    device.uartType = UartTypeName(type);
    DecodeUart(*dir, *hardware, device);
  }
  // AT_EACCESS checks with the effective user, as an open would. A refusal is recorded and is no
  // reason to leave the device out.
  const int ok = ::faccessat(AT_FDCWD, (root_ + device.path).c_str(), R_OK | W_OK, AT_EACCESS);
  device.access = ok == 0 ? 0 : errno;
  return device;
}

void SysfsSerialDevices::DecodeUsb(const std::string& usbDevice, FoundDevice& device) const {
  device.kind = FoundDevice::Kind::Usb;
  device.manufacturer = OneLine(Attribute(usbDevice, "manufacturer"));
  device.product = OneLine(Attribute(usbDevice, "product"));
  device.serial = OneLine(Attribute(usbDevice, "serial"));
  device.vendorId = HexId(Attribute(usbDevice, "idVendor"));
  device.productId = HexId(Attribute(usbDevice, "idProduct"));
}

void SysfsSerialDevices::DecodeUart(const std::string& ttyDir, std::string hardware,
                                    FoundDevice& device) const {
  device.kind = FoundDevice::Kind::Uart;
  // Since Linux 6.5 the serial core puts a controller and a port device of
  // its own between the tty and the hardware.
  while (hardware.size() > kDevices.size() && LinkName(hardware + "/subsystem") == "serial-base")
    hardware = Parent(hardware);
  // Read after the climb, as the serial core's own folders would give serial-base instead of the
  // hardware's bus.
  device.bus = LinkName(hardware + "/subsystem");
  device.driver = LinkName(hardware + "/driver");
  if (device.bus == "pci") {
    device.vendorId = HexId(Attribute(hardware, "vendor"));
    device.productId = HexId(Attribute(hardware, "device"));
  }
  // io_type 0 is port I/O; the others are memory-mapped.
  const std::string port = HexId(Attribute(ttyDir, "port"));
  // A port of 0x3F8 becomes 3f8 in HexId and is stored as 0x3f8; a port of 0x0 is left out.
  if (Attribute(ttyDir, "io_type") == "0" && !port.empty() && port != "0")
    device.ioPort = "0x" + port;
}

std::string SysfsSerialDevices::Canonical(const std::string& path) const {
  if (path.empty()) return path;
  // A path that leads nowhere comes back unchanged, so a pin to an unplugged cable can still be
  // compared with the devices found.
  return Resolve(path).value_or(path);
}

std::vector<std::string> SysfsSerialDevices::WatchedDirectories() const {
  // A device node appears in /dev; its by-id name a moment later, once udev
  // has run, in folders that may not exist before the first cable.
  return {root_ + "/dev", root_ + "/dev/serial", root_ + std::string(kById)};
}

const SerialDevicesPresent& SystemSerialDevices() {
  static const SysfsSerialDevices system;
  return system;
}

void SortForComNumbers(std::vector<FoundDevice>& devices) {
  // USB cables first, by the name that stays with the cable whichever socket
  // it is in; then UARTs by number.
  const auto key = [](const FoundDevice& d) {
    const bool usb = d.kind == FoundDevice::Kind::Usb;
    // False sorts before true: USB cables with a stable name, then those without, then UARTs.
    // NumberOrder decides between devices that are equal so far.
    return std::make_tuple(!usb, usb && d.stableName.empty(), usb ? d.stableName : std::string(),
                           NumberOrder(BaseName(d.path)));
  };
  std::stable_sort(devices.begin(), devices.end(),
                   [&](const FoundDevice& a, const FoundDevice& b) { return key(a) < key(b); });
}

std::string Describe(const FoundDevice& device, Language language) {
  const std::string id =
      device.vendorId.empty() ? std::string() : device.vendorId + ":" + device.productId;
  std::string name;
  std::vector<std::string> details;
  if (device.kind == FoundDevice::Kind::Usb) {
    name = device.product.starts_with(device.manufacturer) && !device.product.empty()
               ? device.product
               : Joined({device.manufacturer, device.product}, " ");
    if (name.empty()) name = Say(language, {"USB-serial device", "USB シリアル機器"});
    details.push_back(id.empty() ? std::string() : "USB " + id);
    if (!device.serial.empty())
      details.push_back(Say(language, {"serial {0}", "シリアル番号 {0}"}, {device.serial}));
  } else {
    const bool pci = device.bus == "pci";
    name = pci ? Say(language, {"PCI serial port", "PCI シリアルポート"})
               : Say(language, {"on-board serial port", "内蔵シリアルポート"});
    if (pci) details.push_back(id);
    details.push_back(device.uartType);
    if (!device.ioPort.empty()) {
      details.push_back("I/O " + device.ioPort);
    } else if (!device.driver.empty()) {
      details.push_back(Say(language, {"driver {0}", "ドライバ {0}"}, {device.driver}));
    }
  }
  const std::string more = Joined(details, Pick(language, {", ", "、"}));
  if (more.empty()) return name;
  return Say(language, {"{0} ({1})", "{0}（{1}）"}, {name, more});
}

}  // namespace k58
