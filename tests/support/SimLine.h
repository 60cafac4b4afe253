#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "image/Session.h"
#include "link/EventPump.h"
#include "link/ForwardingDevice.h"
#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"
#include "sim/SimServer.h"

namespace k58 {

// The real time of day, so a silent adapter fails a test by the link's own
// deadlines instead of hanging it, but without the 50 ms pause before each
// line: where the lines are the point, their pacing only costs time (the
// read-out benchmark measures it).
class UnpausedClock final : public SystemClock {
 public:
  void Pause(int) override {}
};

// The real time of day plus every pause taken, without sleeping: the adapter
// on the other side runs in real time, while the link's own waits (the pause
// before each line, the 15 seconds before a firmware file) cost nothing.
class FastForwardClock final : public SystemClock {
 public:
  double SecondsSinceMidnight() override {
    return std::fmod(SystemClock::SecondsSinceMidnight() + skipped_, 86400.0);
  }
  void Pause(int milliseconds) override {
    if (milliseconds > 0) skipped_ += milliseconds / 1000.0;
  }

 private:
  double skipped_ = 0.0;
};

// The device underneath, except that a wait which stays quiet for a moment is taken
// as quiet to its end: the clock is told the rest passed. With the clock
// above, the link's silences (two seconds after an identification, the
// answer to a firmware file) cost a fraction of a second, while an adapter
// that answers still answers in real time.
class QuietSkippingDevice : public ForwardingDevice {
 public:
  QuietSkippingDevice(SerialDevice& inner, Clock& clock) : ForwardingDevice(inner), clock_(clock) {}

  void WaitReadable(int ms) override {
    ForwardingDevice::WaitReadable(std::min(ms, kQuietMs));
    if (!ReceivePending()) clock_.Pause(ms);
  }

 private:
  // Far above how long the simulated adapter takes to start an answer, even
  // on a loaded machine under the sanitizers.
  static constexpr int kQuietMs = 250;
  Clock& clock_;
};

// A simulated adapter on a pty with the utility's side opened on its slave,
// prepared, at the adapter's speed and with the adapter's framing.
template <class LineClock = UnpausedClock, class Events = NoEventPump>
class SimLineWith {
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
  ~SimLineWith() { session.port.ClosePort(); }

  std::unique_ptr<sim::SimServer> server;
  LineClock clock;
  // Skips quiet waits only on a clock that counts pauses.
  TermiosDevice termios;
  QuietSkippingDevice device{termios, clock};
  Events events;
  Session session{device, clock, events};
};

using SimLine = SimLineWith<>;

}  // namespace k58
