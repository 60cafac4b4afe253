#include "settings/TextTable.h"

#include <algorithm>

namespace k58 {
namespace {

// Ranges of code points a terminal shows two cells wide.
constexpr char32_t kWide[][2] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
};

bool Wide(char32_t c) {
  return std::any_of(std::begin(kWide), std::end(kWide),
                     [c](const char32_t(&range)[2]) { return c >= range[0] && c <= range[1]; });
}

// What Next gives for bytes that are not UTF-8.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point starting at text[i]; i moves past it. A sequence that is
// not UTF-8 gives kNotUtf8: a continuation byte without its lead, a sequence
// cut short, and forms shaped like UTF-8 that are not (overlong, surrogates,
// beyond U+10FFFF), which a JSON writer refuses.
char32_t Next(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  if (lead < 0xC0) return kNotUtf8;
  const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t c = lead & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return kNotUtf8;
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  const bool notUtf8 = lead >= 0xF8 || c < kLeast[more] || (c >= 0xD800 && c <= 0xDFFF) ||
                       c > 0x10FFFF;
  return notUtf8 ? kNotUtf8 : c;
}

}  // namespace

int DisplayWidth(std::string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size();) width += Wide(Next(text, i)) ? 2 : 1;
  return width;
}

std::string Tabulated(const std::vector<std::vector<std::string>>& rows) {
  std::vector<int> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line.append(widths[c] - DisplayWidth(row[c]) + 2, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

std::string Printable(std::string_view text) {
  std::string safe;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = Next(text, i);
    const bool control = (c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c <= 0x9F);
    if (c == kNotUtf8 || control) {
      safe += '?';
    } else {
      safe.append(text.substr(start, i - start));
    }
  }
  return safe;
}

}  // namespace k58
