#pragma once

#include <string>

#include "link/SerialDevice.h"

namespace k58 {

// Opens the port's device for a name the link does not read, such as a COM
// number, and keeps why it did not open. The port asks it again after the
// device vanished: a cable plugged in again may be behind another name.
class PortOpener {
 public:
  virtual ~PortOpener() = default;

  // Opens device on what the name stands for now; path is set to the device
  // opened or tried, empty when the name stands for none.
  virtual bool Open(SerialDevice& device, std::string& path) = 0;
  // What the last Open stood for, as the line trace names it: "COM3".
  virtual std::string Name() const = 0;
};

}  // namespace k58
