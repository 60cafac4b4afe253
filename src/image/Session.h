#pragma once

#include "image/SettingsImage.h"
#include "link/AtLink.h"
#include "link/SerialPort.h"
#include "platform/ComPortOpener.h"

namespace k58 {

enum AdapterModes { kNotConnected = 0, kNormal = 1, kUpdateIncomplete = 2 };

// Everything the program shares for its whole run: the port, the exchange,
// the settings image and the few shared flags.
struct Session {
  Session(SerialDevice& device, Clock& clock, EventPump& events)
      : port(device, clock, events), link(port) {}

  // Opens COMn; the opener's LastAttempt tells what became of it.
  bool OpenComPort(int portNumber) {
    opener.SelectPort(portNumber);
    return port.Open(opener);
  }

  ComPortOpener opener;  // COMn, asked again when the device vanished
  SerialPort port;
  AtLink link;
  SettingsImage image;
  int AdapterMode = kNotConnected;
  bool AdapterBusy = false;
  int ComPortNumber = 1;
};

}  // namespace k58
