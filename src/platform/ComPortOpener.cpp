/*
 * Resolves the selected COM number to a device path at each open, tries it, and keeps the outcome
 * in lastAttempt_, which Name also reads. Warnings about the mapping go to diagnostics before the
 * attempt, the reason for a failure after it.
 */
#include "platform/ComPortOpener.h"

#include <errno.h>

#include <cstdio>
#include <vector>

#include "platform/PortNames.h"

namespace k58 {

ComPortOpener::ComPortOpener()
    : diagnostics([](const std::string& text) {
        std::fprintf(stderr, "%s: %s", program_invocation_short_name, text.c_str());
      }),
      present_(&SystemSerialDevices()) {}

std::string ComPortOpener::DevicePath(int portNumber) const {
  return MapComPort(portNumber, *present_).path;
}

bool ComPortOpener::Open(SerialDevice& device, std::string& path) {
  std::vector<std::string> warnings;
  const PortMapping mapping = MapComPort(portNumber_, *present_, &warnings, language);
  if (diagnostics) {
    for (const std::string& warning : warnings) diagnostics(warning + "\n");
  }
  lastAttempt_ = PortFailure{};
  lastAttempt_.mapping = mapping;
  path = mapping.path;
  if (!path.empty() && device.Open(path)) return true;
  // With no path the device was not tried, so its error and remark would belong to some earlier
  // open.
  const int error = path.empty() ? 0 : device.LastOpenError();
  const std::string remark = path.empty() ? std::string() : device.OpenRemark();
  // The holders of a busy port are looked for once, for the search and for
  // these words alike.
  lastAttempt_ = DiagnoseOpenFailure(mapping, error, remark);
  // The callback may be empty, and calling an empty std::function throws.
  if (diagnostics) {
    diagnostics(ExplainOpenFailure(mapping, error, InspectDevice(mapping.path),
                                   lastAttempt_.holders, remark, language));
  }
  return false;
}

std::string ComPortOpener::Name() const {
  // The number comes from the last attempt, so a later SelectPort does not change it until the
  // next Open.
  return "COM" + std::to_string(lastAttempt_.mapping.number);
}

}  // namespace k58
