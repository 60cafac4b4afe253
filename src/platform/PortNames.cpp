/*
 * Decides which device each COM number stands for: the one its K58TA_COMn variable names, else the
 * one in ports.conf, else the next serial device present that no pin leads to. PinnedComPorts
 * first builds the table from the environment and the file; AssignComPorts then matches those pins
 * to real devices and fills the gaps, so the pins must be in place before it runs. A line of the
 * file that cannot be used becomes a warning and does not stop the rest.
 */
#include "platform/PortNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/NetAddress.h"
#include "platform/PortWords.h"
#include "platform/RegularFile.h"

namespace k58 {

namespace {

// The carriage return is here so that a file with Windows line ends parses the same.
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// "COM1" to "COM9" in any letter case; 0 for anything else.
int ComNumber(std::string_view key) {
  if (key.size() != 4) return 0;
  for (std::size_t i = 0; i < 3; ++i) {
    // Clearing bit 0x20 makes a lower-case ASCII letter a capital: 'c' is 0x63 and becomes 0x43,
    // 'C'.
    if ((key[i] & ~0x20) != "COM"[i]) return 0;
  }
  return key[3] >= '1' && key[3] <= '9' ? key[3] - '0' : 0;
}

// Each fault returns before conf.devices is touched, so a bad line leaves an earlier good line for
// the same number in force.
void ParseLine(std::string_view line, int lineNumber, PortsConf& conf, Language language) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    conf.warnings.push_back({lineNumber, Say(language, PortWord::ConfNoEquals)});
    return;
  }
  const int n = ComNumber(Trim(line.substr(0, equals)));
  if (n == 0) {
    conf.warnings.push_back({lineNumber, Say(language, PortWord::ConfOnlyComOneToNine)});
    return;
  }
  const std::string_view device = Trim(line.substr(equals + 1));
  if (std::string why; LooksLikeNetAddress(device) && !ParseNetAddress(device, why, language)) {
    conf.warnings.push_back({lineNumber, Say(language, PortWord::ConfNoAddress, {device, why})});
    return;
  }
  // A relative path would depend on the folder the program starts in.
  if (!LooksLikeNetAddress(device) && (device.empty() || device.front() != '/')) {
    conf.warnings.push_back({lineNumber, Say(language, PortWord::ConfRelativePath)});
    return;
  }
  const auto index = static_cast<std::size_t>(n);
  if (conf.lines[index] != 0) conf.warnings.push_back({lineNumber, {}, conf.lines[index], n});
  conf.devices[index] = device;
  conf.lines[index] = lineNumber;
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// Whether COMn takes its device from the environment, so that ports.conf has
// no say over it.
const char* FromEnvironment(int n) {
  const std::string variable = "K58TA_COM" + std::to_string(n);
  const char* mapped = std::getenv(variable.c_str());
  // A variable set to nothing counts as unset, so a lower source can still supply the number.
  return mapped != nullptr && *mapped != '\0' ? mapped : nullptr;
}

// ports.conf, read only when it decides one of the numbers asked for (1 to
// 9, or 0 for all): a number that K58TA_COMn names needs no file.
PortsConf ReadPortsConf(const std::string& file, int wanted, std::vector<std::string>* warnings,
                        Language language) {
  // With wanted 3 and K58TA_COM3 set this stays false; with wanted 0, one unset variable among the
  // nine is enough to read the file.
  bool decides = false;
  for (int n = 1; n <= 9; ++n)
    decides = decides || ((wanted == 0 || wanted == n) && !FromEnvironment(n));
  if (!decides || file.empty()) return {};
  std::string text;
  FileOpening opening;
  if (!ReadRegularFile(file, kLargestPortsConf, text, opening)) {
    // Having no ports.conf is normal and stays silent; other failures are reported. Both continue
    // as if the file were empty.
    if (!opening.Missing() && warnings != nullptr)
      warnings->push_back(Say(language, PortWord::ConfUnreadable,
                              {file, FileFaultWords(opening, kLargestPortsConf, language)}));
    return {};
  }
  return ParsePortsConf(text, language);
}

}  // namespace

PortsConf ParsePortsConf(std::string_view text, Language language) {
  PortsConf conf;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank lines and comments are skipped, so the numbers match what an editor
    // shows.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    ParseLine(line, lineNumber, conf, language);
  }
  return conf;
}

std::string PortsConfPath() {
  // Relative values are to be ignored, as the base directory rules say.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); IsAbsolute(config)) {
    return std::string(config) + "/k58ta/ports.conf";
  }
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) {
    return std::string(home) + "/.config/k58ta/ports.conf";
  }
  return {};
}

PortTable PinnedComPorts(std::vector<std::string>* warnings, int wanted, Language language) {
  PortTable table;
  for (int n = 0; n <= 9; ++n) table[static_cast<std::size_t>(n)].number = n;
  // Read on every call, so an edit takes effect at the next search pass.
  const std::string file = PortsConfPath();
  const PortsConf conf = ReadPortsConf(file, wanted, warnings, language);
  if (warnings != nullptr) {
    for (const PortsConf::Warning& w : conf.warnings) {
      const std::string line = std::to_string(w.line);
      warnings->push_back(
          w.replaces ? Say(language, PortWord::ConfReplaced,
                           {file, line, "COM" + std::to_string(w.com), std::to_string(w.replaces)})
                     : Say(language, PortWord::ConfIgnored, {file, line, w.reason}));
    }
  }
  for (PortMapping& mapping : table) {
    const auto index = static_cast<std::size_t>(mapping.number);
    if (const char* mapped = FromEnvironment(mapping.number)) {
      mapping.path = mapped;
      mapping.source = PortSource::Environment;
      mapping.origin = "K58TA_COM" + std::to_string(mapping.number);
    } else if (!conf.devices[index].empty()) {
      mapping.path = conf.devices[index];
      mapping.source = PortSource::PortsConf;
      mapping.origin = file + " line " + std::to_string(conf.lines[index]);
    }
  }
  return table;
}

PortTable AssignComPorts(PortTable table, const std::vector<FoundDevice>& devices,
                         const SerialDevicesPresent& present) {
  std::vector<bool> taken(devices.size(), false);
  for (std::size_t n = 0; n < table.size(); ++n) table[n].number = static_cast<int>(n);
  for (PortMapping& mapping : table) {
    if (mapping.path.empty() || LooksLikeNetAddress(mapping.path)) continue;
    // A pin may be a symbolic link, while devices are compared by their own path. Several pins may
    // lead to one device, and each gets it; a pin that matches none keeps its path with device
    // unset.
    const std::string node = present.Canonical(mapping.path);
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (devices[i].path != node) continue;
      mapping.device = devices[i];
      taken[i] = true;
    }
  }
  std::size_t next = 0;
  for (int n = 1; n <= 9; ++n) {
    PortMapping& mapping = table[static_cast<std::size_t>(n)];
    // The source is tested, not the device, so a pin whose cable is unplugged still keeps its
    // number. With devices A, B, C and COM2 pinned to A, COM1 gets B and COM3 gets C.
    if (mapping.source != PortSource::None) continue;
    while (next < devices.size() && taken[next]) ++next;
    if (next == devices.size()) break;
    mapping.path = devices[next].path;
    mapping.source = PortSource::Found;
    mapping.device = devices[next++];
  }
  return table;
}

PortTable MapComPorts(const SerialDevicesPresent& present, std::vector<std::string>* warnings,
                      Language language) {
  return AssignComPorts(PinnedComPorts(warnings, 0, language), present.Find(), present);
}

PortMapping MapComPort(int portNumber, const SerialDevicesPresent& present,
                       std::vector<std::string>* warnings, Language language) {
  // The remainder is taken first, so abs sees at most 9 in size: 12 gives 2, -3 gives 3.
  const int n = std::abs(portNumber % 10);
  // When the file was skipped, other rows may lack their pins, but row n already has its device
  // from the environment.
  return AssignComPorts(PinnedComPorts(warnings, n, language), present.Find(),
                        present)[static_cast<std::size_t>(n)];
}

int AccessError(const PortMapping& mapping) {
  // A matched device carries the result of its own access check, so none is made here.
  if (mapping.device) return mapping.device->access;
  if (mapping.path.empty()) return ENODEV;
  // An address is not tried here: connecting is the search's business.
  if (std::string why; LooksLikeNetAddress(mapping.path))
    return ParseNetAddress(mapping.path, why) ? 0 : EINVAL;
  // AT_EACCESS checks with the effective user and group, the ones an open would use; by default
  // the real ones count.
  return ::faccessat(AT_FDCWD, mapping.path.c_str(), R_OK | W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

}  // namespace k58
