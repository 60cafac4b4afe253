#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace k58 {

// Columns on a terminal: how many cells a UTF-8 text takes, counting
// full-width characters (kanji, kana, full-width letters) as two and
// half-width katakana as one.
int DisplayWidth(std::string_view text);

// Rows of cells lined up in columns, two blanks apart; the last column is not
// padded. Cells are UTF-8.
std::string Tabulated(const std::vector<std::vector<std::string>>& rows);

// A text from the adapter or a file, safe to print: control characters other
// than line feed and tab, and bytes that are not UTF-8, become "?", so nothing
// can steer the terminal and the result is well-formed UTF-8.
std::string Printable(std::string_view text);

}  // namespace k58
