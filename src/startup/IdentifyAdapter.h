#pragma once

#include "startup/Session.h"

namespace k58 {

// Sends "ATI3" on the open port at its current speed and learns from the
// answer how the adapter frames its answers and whether its last firmware
// update finished. Sets AdapterMode, EchoOn and VerboseCodes.
bool IdentifyAdapter(Session& session);

}  // namespace k58
