#pragma once

#include <string>

#include "platform/SerialDevices.h"

// Which adapter a backup came from, as the program knew it when it read the
// settings. None of it is proof: a cable can move to another adapter. It lets
// a person tell the files of several adapters apart, and keeps the automatic
// backups of one adapter from pushing out another's.
namespace k58 {

struct AdapterId {
  int com = 0;             // COMn it was opened as; 0 when named by its path
  std::string device;      // the path opened: "/dev/ttyUSB0", "rfc2217://host:2217"
  std::string stableName;  // "/dev/serial/by-id/usb-...", when the system gives one
  std::string address;     // "rfc2217://host:2217" when the line goes over the network

  bool Known() const {
    return com != 0 || !device.empty() || !stableName.empty() || !address.empty();
  }
  bool operator==(const AdapterId&) const = default;
};

// A short form fit for a file name: letters, digits, '.' and '_' only,
// never only digits, at most kAdapterKeyLength characters; from the stable
// name, else the network address, else the device path, else "COMn". Empty
// when nothing is known. Different adapters keep different forms: one cut
// short carries a hash of the whole.
inline constexpr std::size_t kAdapterKeyLength = 40;
std::string AdapterKey(const AdapterId& adapter);

// For people: "COM3 /dev/ttyUSB0 (/dev/serial/by-id/usb-...)"; empty when
// nothing is known.
std::string AdapterText(const AdapterId& adapter);

// The line of a demo's simulated adapter of COMn: a link of this name plus
// the number, to a pty that is numbered afresh each time. It names that
// adapter for good, as a cable's name under /dev/serial/by-id does.
inline constexpr const char* kDemoLinkName = "k58ta-demo-COM";

// The adapter on the line opened as COMn (0: by its path) at that path: the
// stable name is the path itself when it is one (or a demo adapter's link),
// else that of the device present the path leads to; a network address is
// the path when it is one.
AdapterId AdapterAsOpened(int com, const std::string& path, const SerialDevicesPresent& present);

}  // namespace k58
