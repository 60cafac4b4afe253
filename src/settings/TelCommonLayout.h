#pragma once

#include <span>

#include "settings/ControlSpec.h"

namespace k58 {

// The controls of the TEL1/TEL2 common settings dialog, containers before
// their contents.
std::span<const ControlSpec> TelCommonLayout();

inline constexpr int kTelCommonClientWidth = 563;
// The forwarding table reaches down to 353; the client area holds it whole.
inline constexpr int kTelCommonClientHeight = 361;

}  // namespace k58
