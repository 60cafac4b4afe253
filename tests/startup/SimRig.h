#pragma once

#include <string>
#include <vector>

#include "image/Session.h"
#include "sim/SimulatedAdapter.h"
#include "support/HookEventPump.h"
#include "support/RecordedPorts.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {

// A session whose line ends in the in-memory simulated adapter, on the
// virtual clock. Like the real one, the adapter hears only lines sent at its
// own speed; every line's speed is recorded.
struct SimRig {
  explicit SimRig(sim::SimConfig config = {}) : adapter(config), baud(config.baud) {
    session.opener.SetDevicesPresent(NineUarts());
    device.responder = [this](const std::string& line) {
      lineSpeeds.push_back(device.Speed());
      if (device.Speed() != baud) return std::string();
      std::string out;
      for (const auto& output : adapter.Receive(line + "\r")) out += output.bytes;
      return out;
    };
  }

  // The speeds at which "ATI3" was sent, in order.
  std::vector<int> IdentifySpeeds() const {
    std::vector<int> speeds;
    for (std::size_t i = 0; i < device.Lines().size() && i < lineSpeeds.size(); ++i)
      if (device.Lines()[i] == "ATI3") speeds.push_back(lineSpeeds[i]);
    return speeds;
  }

  VirtualClock clock;
  ScriptedDevice device{clock};
  HookEventPump events;
  Session session{device, clock, events};
  sim::SimulatedAdapter adapter;
  int baud;
  std::vector<int> lineSpeeds;
  RecordingMessages messages;
  RecordingHelp help;
};

inline sim::SimConfig Adapter(int baud, bool echo = true, bool verbose = true,
                              std::string version = "1.60") {
  sim::SimConfig config;
  config.baud = baud;
  config.echo = echo;
  config.verboseCodes = verbose;
  config.version = std::move(version);
  return config;
}

// A session already connected to the adapter, as after start-up.
struct ConnectedRig : SimRig {
  explicit ConnectedRig(sim::SimConfig config = Adapter(230400)) : SimRig(config) {
    device.Open("/dev/test");
    device.SetSpeed(config.baud);
    session.AdapterMode = kNormal;
    session.link.EchoOn = config.echo;
    session.link.VerboseCodes = config.verboseCodes;
  }
};

}  // namespace k58
