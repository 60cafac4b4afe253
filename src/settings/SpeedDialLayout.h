#pragma once

#include <array>
#include <span>
#include <string_view>

#include "settings/ControlSpec.h"

namespace k58 {

// The controls of the speed dial dialog, containers before their contents.
std::span<const ControlSpec> SpeedDialLayout();

inline constexpr int kSpeedDialClientWidth = 563;
inline constexpr int kSpeedDialClientHeight = 352;
inline constexpr int kSpeedDialEntries = 10;  // a port's entries, one row each

// The fields of one port's entries and where its rows start.
struct SpeedDialColumns {
  std::string_view address;
  std::string_view subAddress;
  std::string_view rowLabel;  // "ＴＥＬ１" beside the first row
  int firstTop;
  int rowNumberBase;  // index of the row number labels (Label1)
};

inline constexpr std::array<SpeedDialColumns, 2> kSpeedDialPorts = {{
    {"Text1", "Text2", "Label4(0)", 24, 0},
    {"Text3", "Text4", "Label4(1)", 187, 10},
}};

}  // namespace k58
