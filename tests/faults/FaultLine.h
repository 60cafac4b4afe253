#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image/Session.h"
#include "sim/SimulatedAdapter.h"
#include "support/HookEventPump.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {

// What goes wrong with the adapter's answer to one line.
enum class Fault { Error, Silence, Garbled, Vanished };

inline const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::Error:
      return "ERROR";
    case Fault::Silence:
      return "silence";
    case Fault::Garbled:
      return "garbled";
    case Fault::Vanished:
      return "vanished";
  }
  return "?";
}

inline constexpr Fault kFaults[] = {Fault::Error, Fault::Silence, Fault::Garbled, Fault::Vanished};

// An in-memory line whose far end answers every line until the one at
// `position` (counted from 0), which meets the fault. The far end is the
// simulated adapter when one is given, otherwise it echoes and says OK.
// Time is virtual, so a silence costs nothing.
struct FaultLine {
  FaultLine(int position, Fault fault, sim::SimulatedAdapter* adapter = nullptr)
      : position(position), fault(fault), adapter(adapter) {
    device.Open("/dev/faulty");
    session.link.EchoOn = true;
    session.link.VerboseCodes = true;
    session.AdapterMode = kNormal;
    device.responder = [this](const std::string& line) { return Answer(line); };
  }

  std::string Answer(const std::string& line) {
    const int index = seen++;
    if (index != position) return Heard(line);
    switch (fault) {
      case Fault::Error:
        return line + "\r\r\nERROR\r\n";
      case Fault::Silence:
        return {};
      case Fault::Garbled:
        return "\x85\xff+q" + Heard(line);
      case Fault::Vanished:
        device.Vanish();
        return {};
    }
    return {};
  }

  // The far end's own answer.
  std::string Heard(const std::string& line) {
    if (!adapter) return line + "\r\r\nOK\r\n";
    std::string out;
    for (const auto& output : adapter->Receive(line + "\r")) out += output.bytes;
    return out;
  }

  int position;
  Fault fault;
  sim::SimulatedAdapter* adapter;
  int seen = 0;
  VirtualClock clock;
  ScriptedDevice device{clock};
  HookEventPump pump;
  Session session{device, clock, pump};
};

}  // namespace k58
