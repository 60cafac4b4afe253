#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>

namespace k58 {

// Row numbers beside the number fields, as the forms write them.
inline constexpr std::array<std::string_view, 10> kFullWidthDigits = {"０", "１", "２", "３", "４",
                                                                      "５", "６", "７", "８", "９"};

// Layout and writer tables hold views; a key or register spelt at run time
// ("Text1(3)", "&Z13") is kept here for as long as the tables live.
inline std::string_view KeepText(std::string text) {
  static std::deque<std::string> kept;
  return kept.emplace_back(std::move(text));
}

}  // namespace k58
