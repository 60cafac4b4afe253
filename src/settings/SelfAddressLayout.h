#pragma once

#include <array>
#include <span>
#include <string_view>

#include "settings/ControlSpec.h"

namespace k58 {

// The controls of the self address dialog, containers before their contents.
std::span<const ControlSpec> SelfAddressLayout();

inline constexpr int kSelfAddressClientWidth = 563;
inline constexpr int kSelfAddressClientHeight = 352;
inline constexpr int kSelfAddressCount = 8;  // a port's self addresses

// One port's frame: its controls and registers.
struct SelfAddressPort {
  std::string_view frame;
  std::string_view caption;
  int top, height;
  std::string_view numberLabel, numberField;
  std::string_view addressLabel, addressField;
  std::string_view subLabel, subField;
  std::string_view clearButton;
  int (*rowNumber)(int i);  // index of the row number label (Label4) of self address i
  std::string_view numberRegister;
  std::string_view addressPrefix;  // "#ZA": + i for self address i, alone for the sub-address
};

inline constexpr std::array<SelfAddressPort, 2> kSelfAddressPorts = {{
    {"Frame1", "ＴＥＬ１", 3, 174, "Label1", "Text1", "Label2", "Text2", "Label3", "Text3",
     "Command4", [](int i) { return i; }, "$A20", "#ZA"},
    {"Frame2", "ＴＥＬ２", 177, 173, "Label7", "Text4", "Label6", "Text5", "Label5", "Text6",
     "Command5", [](int i) { return 15 - i; }, "$B20", "#ZB"},
}};

}  // namespace k58
