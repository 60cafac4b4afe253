#pragma once

#include <string>
#include <vector>

#include "platform/SerialDevices.h"

namespace k58 {

// Nine on-board UARTs, /dev/ttyS0 to /dev/ttyS8: COMn is /dev/ttyS(n-1), as
// on a machine that really has them.
inline const SerialDevicesPresent& NineUarts() {
  static const RecordedSerialDevices uarts([] {
    std::vector<FoundDevice> devices;
    for (int n = 0; n < 9; ++n) {
      FoundDevice d;
      d.path = "/dev/ttyS" + std::to_string(n);
      d.bus = "pnp";
      d.uartType = "16550A";
      devices.push_back(d);
    }
    return devices;
  }());
  return uarts;
}

}  // namespace k58
