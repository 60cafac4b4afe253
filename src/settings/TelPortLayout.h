#pragma once

#include <span>

#include "settings/ControlSpec.h"

namespace k58 {

// The controls of the TEL port dialog, containers before their contents.
std::span<const ControlSpec> TelPortLayout();

// Large enough for the lowest note and the rightmost frames to show whole.
inline constexpr int kTelPortClientWidth = 563;
inline constexpr int kTelPortClientHeight = 364;

}  // namespace k58
