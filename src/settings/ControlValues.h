#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k58 {

// The option a stored value selects: value - offset when that is one of
// `count` options, none otherwise, so the group shows no selection and
// registering sends the value back unchanged.
inline std::optional<int> IndexFor(int value, int count, int offset = 0) {
  const int index = value - offset;
  if (index < 0 || index >= count) return std::nullopt;
  return index;
}

// A field's text without the spaces and tabs around it, as it is stored.
inline std::string Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

}  // namespace k58
