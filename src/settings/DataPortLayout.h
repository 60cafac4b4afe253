#pragma once

#include <span>

#include "settings/ControlSpec.h"

namespace k58 {

// The controls of the data port dialog, containers before their contents.
std::span<const ControlSpec> DataPortLayout();

inline constexpr int kDataPortClientWidth = 563;
inline constexpr int kDataPortClientHeight = 352;

}  // namespace k58
