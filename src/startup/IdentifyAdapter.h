#pragma once

#include <functional>
#include <string>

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

// The search on an open, prepared port: every speed in turn, up to three
// identifications at each; where a speed change cannot reach the line (a raw
// network port) the three attempts once, at the server's speed. Before each
// attempt the whole line setting is applied again, since another program
// may have reset it, and pending events run. True at the first
// identification, the port then staying at that speed. Otherwise why says
// why: NoAnswer, Chatter (something sends without pause; the search stops
// there), SpeedRefused (no speed could be set, so no line went out) or
// Missing (the device went away). `trying` hears each speed before its
// attempts, 0 for the server's own.
bool IdentifyAtAnySpeed(Session& session, const std::function<void(int speed)>& trying = {},
                        PortProblem* why = nullptr);

}  // namespace k58
