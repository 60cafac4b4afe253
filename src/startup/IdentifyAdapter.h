#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "image/Session.h"
#include "platform/OpenFailure.h"

namespace k58 {

// The speeds the search tries, fastest first, and the attempts at each.
inline constexpr int kSearchSpeeds[] = {230400, 115200, 57600, 38400, 19200, 9600};
inline constexpr int kAttemptsPerSpeed = 3;

// Sends "ATI3" on the open port at its current speed and learns from the
// answer how the adapter frames its answers and whether its last firmware
// update finished. Sets AdapterMode, EchoOn and VerboseCodes. endless, when
// given, tells whether the answer was cut off at its overall bound: the
// device went on sending; answer, when given, gets the answer as it came.
bool IdentifyAdapter(Session& session, bool* endless = nullptr, std::string* answer = nullptr);

// How the search on a port ended.
struct SpeedSearch {
  bool found = false;
  // Why not: NoAnswer, Chatter (something sends without pause), Held (the
  // handshake lets no byte out), Missing (the device went away) or
  // SpeedRefused (no speed could be set, so no line went out).
  PortProblem why = PortProblem::None;
  // Speeds the device would not run at, fastest first: the adapter may be set
  // to one of them.
  std::vector<int> refusedSpeeds;
};

// The search on an open, prepared port: every speed in turn, up to three
// identifications at each; where a speed change cannot reach the line (a raw
// network port) the three attempts once, at the server's speed. Before each
// attempt the whole line setting is applied again, since another program
// may have reset it, and pending events run. A speed the device does not
// take is not tried. It ends at the first identification, the port then
// staying at that speed, or where more speeds cannot help: something that
// sends without pause, a line the handshake holds, a device that vanished.
// `trying` hears each speed before its attempts, 0 for the server's own.
// `speeds` are tried in their order; a caller that knows better than the
// fastest first (the speed that answered last time, the one a user named)
// gives its own.
SpeedSearch IdentifyAtAnySpeed(Session& session, const std::function<void(int speed)>& trying = {},
                               std::span<const int> speeds = kSearchSpeeds);

}  // namespace k58
