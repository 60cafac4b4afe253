#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace k58 {

// What a ports.conf file names: lines "COM1=/dev/serial/by-id/...", comments
// starting with '#', blank lines. Anything else is ignored with a warning.
struct PortsConf {
  struct Warning {
    int line;  // counted from 1
    std::string reason;
  };
  // devices[n] is COMn's device (n = 1 to 9), empty when the file does not
  // name it; lines[n] is the line that did.
  std::array<std::string, 10> devices{};
  std::array<int, 10> lines{};
  std::vector<Warning> warnings;
};

PortsConf ParsePortsConf(std::string_view text);

// $XDG_CONFIG_HOME/k58ta/ports.conf, or ~/.config/k58ta/ports.conf when the
// variable is unset, empty or relative; empty when there is no home either.
std::string PortsConfPath();

// Where COMn's device comes from, in the order that counts.
enum class PortSource { Environment, PortsConf, Default };

struct PortMapping {
  int number = 0;  // 1 to 9; 0 has no device
  std::string path;
  PortSource source = PortSource::Default;
  std::string origin;  // "K58TA_COM1", "FILE line N", or empty for the default
};

// COMn is the device in K58TA_COMn when that is set, else the one ports.conf
// names, else /dev/ttyS(n-1); only the last decimal digit of n counts. The
// ports.conf warnings, "FILE line N: ...", are added to warnings when given.
PortMapping MapComPort(int portNumber, std::vector<std::string>* warnings = nullptr);

}  // namespace k58
