#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/Language.h"
#include "platform/SerialDevices.h"

namespace k58 {

// What a ports.conf file names: lines "COM1=/dev/serial/by-id/..." or
// "COM1=rfc2217://HOST:PORT", comments starting with '#', blank lines.
// Anything else is ignored with a warning.
struct PortsConf {
  struct Warning {
    int line;            // counted from 1
    std::string reason;  // why the line is ignored; empty for a line that replaces
    int replaces = 0;    // the earlier line of the same COMn, which this one overrides
    int com = 0;         // that COMn
  };
  // devices[n] is COMn's device (n = 1 to 9), empty when the file does not
  // name it; lines[n] is the line that did.
  std::array<std::string, 10> devices{};
  std::array<int, 10> lines{};
  std::vector<Warning> warnings;
};

PortsConf ParsePortsConf(std::string_view text, Language language = Language::English);

// $XDG_CONFIG_HOME/k58ta/ports.conf, or ~/.config/k58ta/ports.conf when the
// variable is unset, empty or relative; empty when there is no home either.
std::string PortsConfPath();

// Where COMn's device comes from, in the order that counts.
enum class PortSource { Environment, PortsConf, Found, None };

struct PortMapping {
  int number = 0;    // 1 to 9; 0 has no device
  std::string path;  // empty: COMn has no device
  PortSource source = PortSource::None;
  std::string origin;  // "K58TA_COM1", "FILE line N", or empty
  // The device present that the path leads to, if any.
  std::optional<FoundDevice> device;
};

// COM0 to COM9; COM0 never has a device of its own.
using PortTable = std::array<PortMapping, 10>;

// A ports.conf of nine lines and their comments is a few kilobytes.
inline constexpr std::size_t kLargestPortsConf = 64 * 1024;

// What K58TA_COMn and ports.conf name, without looking at the devices. The
// ports.conf warnings, "FILE line N: ...", are added to warnings when given.
// With `wanted` 1 to 9 only that number need be right: ports.conf is not read
// when K58TA_COMn names its device.
PortTable PinnedComPorts(std::vector<std::string>* warnings = nullptr, int wanted = 0,
                         Language language = Language::English);

// The pinned numbers keep their paths; the devices present that no pin leads
// to (after canonical) take the other numbers in order, so that each device
// has one number and a pin never hides another device.
PortTable AssignComPorts(PortTable pinned, const std::vector<FoundDevice>& devices,
                         const SerialDevicesPresent& present);

// Every COM number: K58TA_COMn when set, else ports.conf, else the devices
// present in order. Read afresh on each call, so a cable plugged in since
// counts.
PortTable MapComPorts(const SerialDevicesPresent& present,
                      std::vector<std::string>* warnings = nullptr,
                      Language language = Language::English);

// COMn as MapComPorts gives it; only the last decimal digit of n counts.
// ports.conf is read only when it decides COMn.
PortMapping MapComPort(int portNumber, const SerialDevicesPresent& present,
                       std::vector<std::string>* warnings = nullptr,
                       Language language = Language::English);

// errno of a check whether this user may read and write the device; 0 when
// so, ENODEV when COMn has none. A network address is not connected to: 0
// when it is well-formed, EINVAL when not.
int AccessError(const PortMapping& mapping);

}  // namespace k58
