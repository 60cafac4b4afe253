#pragma once

#include <functional>

#include "startup/Session.h"

namespace k58 {

// The speeds the search tries, fastest first, and the attempts at each.
inline constexpr int kSearchSpeeds[] = {230400, 115200, 57600, 38400, 19200, 9600};
inline constexpr int kAttemptsPerSpeed = 3;

// Sends "ATI3" on the open port at its current speed and learns from the
// answer how the adapter frames its answers and whether its last firmware
// update finished. Sets AdapterMode, EchoOn and VerboseCodes.
bool IdentifyAdapter(Session& session);

// The search on an open, prepared port: every speed in turn, up to three
// identifications at each, pending events let run before each attempt. True
// at the first identification, the port then staying at that speed.
// `trying` hears each speed before its attempts.
bool IdentifyAtAnySpeed(Session& session, const std::function<void(int speed)>& trying = {});

}  // namespace k58
