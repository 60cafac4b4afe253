// ports.conf: the user's own file, but edited by hand and read on every open.

#include <algorithm>

#include "FuzzSupport.h"
#include "platform/NetAddress.h"
#include "platform/PortNames.h"

using namespace k58;
using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  const PortsConf conf = ParsePortsConf(text);
  // A last line without a line end still counts: "a\nb" gives 1 + 1 = 2, "a\n" gives 1 and an
  // empty file 0.
  const int lineCount = static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
                        (text.empty() || text.back() == '\n' ? 0 : 1);

  Require(conf.devices[0].empty() && conf.lines[0] == 0, "COM0 is never named");
  std::string again;
  for (int n = 1; n <= 9; ++n) {
    const std::string& device = conf.devices[static_cast<std::size_t>(n)];
    const int line = conf.lines[static_cast<std::size_t>(n)];
    Require(device.empty() == (line == 0), "a named port has the line that named it");
    if (device.empty()) continue;
    Require(line >= 1 && line <= lineCount, "the naming line is in the file");
    std::string why;
    // Only a device that does not start with '/' goes through ParseNetAddress.
    Require(device.front() == '/' || ParseNetAddress(device, why).has_value(),
            "a device is an absolute path or a well-formed network address", device);
    Require(device.find('\n') == std::string::npos, "a device lies within its line", device);
    // The device is not empty here, so back() has a character to look at; finding no blank at all
    // gives npos, which passes too.
    Require(device.find_first_of(" \t\r") != 0 &&
                std::string_view(" \t\r").find(device.back()) == std::string_view::npos,
            "a device has no blanks around it", device);
    // One line for each named port, in COM order, so no number comes twice and nothing is left to
    // warn about.
    again += "COM" + std::to_string(n) + "=" + device + "\n";
  }
  int previous = 0;
  for (const PortsConf::Warning& warning : conf.warnings) {
    Require(warning.line > previous, "warnings come in line order, one a line at most");
    Require(warning.line >= 1 && warning.line <= lineCount, "a warning names a line of the file");
    // Ignored with its reason, or naming again a COM number an earlier line named.
    Require(warning.reason.empty() == (warning.replaces != 0), "a warning says why");
    Require(warning.replaces == 0 || (warning.replaces < warning.line && warning.com >= 1 &&
                                      warning.com <= 9),
            "a line that replaces names an earlier one");
    previous = warning.line;
  }

  // What was taken, written out plainly, reads back the same and unwarned.
  const PortsConf reread = ParsePortsConf(again);
  Require(reread.devices == conf.devices, "the named devices read back the same", again);
  Require(reread.warnings.empty(), "the named devices read back without a warning", again);
  return 0;
}
