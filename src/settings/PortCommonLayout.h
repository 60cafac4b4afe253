#pragma once

#include <array>
#include <span>
#include <string_view>

#include "settings/ControlSpec.h"

namespace k58 {

// The controls of the port common settings dialog, containers before their
// contents.
std::span<const ControlSpec> PortCommonLayout();

inline constexpr int kPortCommonClientWidth = 563;
inline constexpr int kPortCommonClientHeight = 352;

// The option groups and check boxes that the rules read and set, by column
// (TEL1, TEL2, data) or by grid row (i-number 1 to 3).
inline constexpr std::array<std::string_view, 3> kPortCommonOutgoingGroups = {"Option7", "Option8",
                                                                              "Option9"};
inline constexpr std::array<std::string_view, 3> kPortCommonCallerGroups = {"Option3", "Option4",
                                                                            "Option5"};
inline constexpr std::array<std::string_view, 3> kPortCommonRowChecks = {"Check3", "Check4",
                                                                         "Check5"};

}  // namespace k58
