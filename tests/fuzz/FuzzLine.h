#pragma once

#include <string>

#include "image/Session.h"
#include "link/EventPump.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58::fuzz {

// A connected session on an in-memory line, on the virtual clock, so that an
// answer that never ends costs no real time. The fuzzer sets the far end.
struct FuzzLine {
  FuzzLine() {
    device.Open("/dev/fuzz");
    session.link.EchoOn = true;
    session.link.VerboseCodes = true;
    session.AdapterMode = kNormal;
  }

  VirtualClock clock;
  ScriptedDevice device{clock};
  NoEventPump events;
  Session session{device, clock, events};
};

}  // namespace k58::fuzz
