/*
 * Reduces a number field's text to its ASCII digits and works out where the caret then belongs.
 */
#include "settings/DigitFilter.h"

#include <algorithm>

namespace k58 {

DigitFiltered DigitFilter(std::string_view text, int caret) {
  std::string digits;
  bool removed = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else {
      removed = true;  // every byte of a multi-byte character goes
    }
  }
  if (!removed) return {std::string(text), caret};
  // Typing a into 12 gives 1a2 with caret 2, which becomes 1.
  const int moved = caret > 1 ? caret - 1 : 0;
  return {digits, std::min(moved, static_cast<int>(digits.size()))};
}

}  // namespace k58
