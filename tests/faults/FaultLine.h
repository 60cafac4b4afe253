#pragma once

#include <string>
#include <vector>

#include "startup/Session.h"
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

// An in-memory adapter that echoes and answers OK to every line (or with
// `answer` for a line it knows) until the line at `position` (counted from
// 0), which meets the fault. Time is virtual, so a silence costs nothing.
struct FaultLine {
  FaultLine(int position, Fault fault) : position(position), fault(fault) {
    device.Open("/dev/faulty");
    session.link.EchoOn = true;
    session.link.VerboseCodes = true;
    session.AdapterMode = kNormal;
    device.responder = [this](const std::string& line) { return Answer(line); };
  }

  std::string Answer(const std::string& line) {
    const int index = seen++;
    const std::string echo = line + "\r";
    if (index != position) return echo + Info(line) + "\r\nOK\r\n";
    switch (fault) {
      case Fault::Error:
        return echo + "\r\nERROR\r\n";
      case Fault::Silence:
        return {};
      case Fault::Garbled:
        return echo + "\x85\xff+q" + Info(line) + "\r\nOK\r\n";
      case Fault::Vanished:
        device.Vanish();
        return {};
    }
    return {};
  }

  // The information text of a query, framed; nothing for a set command.
  std::string Info(const std::string& line) {
    if (info) return info(line);
    return {};
  }

  int position;
  Fault fault;
  int seen = 0;
  std::function<std::string(const std::string&)> info;
  VirtualClock clock;
  ScriptedDevice device{clock};
  HookEventPump pump;
  Session session{device, clock, pump};
};

}  // namespace k58
