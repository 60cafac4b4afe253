#pragma once

#include <memory>

#include "link/EventPump.h"
#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"
#include "sim/SimServer.h"
#include "startup/Session.h"

namespace k58 {

// The real time of day, so a silent adapter fails a test by the link's own
// deadlines instead of hanging it, but without the 50 ms pause before each
// line: where the lines are the point, their pacing only costs time (the
// read-out benchmark measures it).
class UnpausedClock final : public Clock {
 public:
  double SecondsSinceMidnight() override { return real_.SecondsSinceMidnight(); }
  void Pause(int) override {}

 private:
  SystemClock real_;
};

// A simulated adapter on a pty with the utility's side opened on its slave,
// prepared, at the adapter's speed and with the adapter's framing.
class SimLine {
 public:
  // Serves a new adapter, replacing the one before; false when the pty or the
  // port could not be set up.
  bool Connect(const sim::SimConfig& config) {
    session.port.ClosePort();
    server = std::make_unique<sim::SimServer>(config);
    if (!server->Start() || !device.Open(server->SlavePath())) return false;
    if (!session.port.PreparePort() || !session.port.SetPortSpeed(config.baud)) return false;
    session.link.EchoOn = config.echo;
    session.link.VerboseCodes = config.verboseCodes;
    return true;
  }
  ~SimLine() { session.port.ClosePort(); }

  std::unique_ptr<sim::SimServer> server;
  TermiosDevice device;
  UnpausedClock clock;
  NoEventPump events;
  Session session{device, clock, events};
};

}  // namespace k58
