#pragma once

#include <optional>

#include "image/Session.h"

namespace k58 {

// The adapter's side of "初期値に戻す", for every front end: "AT&F", judged
// in word codes whatever the adapter used before, then the identification
// again (the reset may change how the adapter frames its answers). The read-out
// that follows is the caller's. The step that failed; nullopt when both went
// through.
enum class FactoryResetStep { Reset, Identify };
std::optional<FactoryResetStep> ResetToFactorySettings(Session& session);

}  // namespace k58
