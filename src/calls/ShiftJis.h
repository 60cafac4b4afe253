#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The adapter's texts (call log, charges, identification) are bytes in the
// Japanese code page of its era, Shift_JIS as Windows extends it (code page
// 932): ASCII, half-width katakana in single bytes, everything else in pairs.
namespace k58::sjis {

// The bytes as UTF-8. A byte that does not start a character of the code
// page, or a pair the code page does not map, shows as U+FFFD and the
// decoding goes on with the next byte, so nothing after it is lost.
std::string ToUtf8(std::string_view bytes);

// How many bytes the character starting at bytes[at] takes: 2 for a lead
// byte followed by a valid trail byte, else 1. In a fixed-pitch Japanese
// face that is also the number of columns it fills.
std::size_t CharLength(std::string_view bytes, std::size_t at);

}  // namespace k58::sjis
