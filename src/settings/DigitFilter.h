#pragma once

#include <string>
#include <string_view>

namespace k58 {

struct DigitFiltered {
  std::string text;
  int caret;
};

// Number fields keep only "0" to "9", in their order. Runs after every change
// of a field's text (typing, pasting, filling it from the settings image)
// with the caret where the change left it, counted in characters of the
// UTF-8 text. When something was removed the caret moves one place back
// (to the start when it stood at or before the first character), so it
// stays where the user was typing; when nothing was removed text and caret
// stay as they are.
DigitFiltered DigitFilter(std::string_view text, int caret);

}  // namespace k58
