#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "image/SettingsImage.h"

// Taking values out of the text that QueryCommand returns for a query. The
// adapter frames each answer line as CR LF, "AT", the register, " = ", the
// value, CR LF, with word and with digit result codes alike; the character
// counts below rely on that framing. Every function works on the text alone:
// no port, no image. A count that comes out negative or a position
// past the end of the text gives std::nullopt, never a throw.
namespace k58::answer {

// 1-based position of the first occurrence of key, ignoring ASCII case; 0 when
// the key is absent (an answer that names another register: the read-out
// refuses it, the call log reads from the start of the text).
std::size_t FindKey(std::string_view text, std::string_view key);

// Number, strict number and text: length(text) - length(key) - 4 characters
// from the end of the key, i.e. the value without the closing CR LF.
std::optional<std::string> WholeValue(std::string_view text, std::string_view key);

// The one character after the key.
std::optional<std::string> DigitValue(std::string_view text, std::string_view key);

// One character when CR LF follows it, otherwise two ("10").
std::optional<std::string> TwoDigitValue(std::string_view text, std::string_view key);

// Split at the first "/" anywhere in the text; without one the sub-address is
// empty. Both parts stop before the closing CR LF.
std::optional<AddressValue> AddressParts(std::string_view text, std::string_view key);

// Reads a decimal number the lenient way: leading blanks skipped, an optional
// sign, digits, a fraction and an exponent, stopping at the first character
// that cannot continue it; nothing readable gives 0. Infinite when the number
// is beyond double's range.
double LenientNumber(std::string_view value);

// Nearest integer with halves to the even neighbour; nullopt outside 16 bits.
std::optional<std::int16_t> RoundToInt16(double number);

// LenientNumber, then RoundToInt16.
std::optional<std::int16_t> LenientInt16(std::string_view value);

// The whole value must be a number (blanks around it allowed), then
// RoundToInt16.
std::optional<std::int16_t> StrictInt16(std::string_view value);

// The number after the last "V" of the identification text ("ROM Version
// V1.40" gives 1.4f); nullopt without a "V" or when the number does not fit a
// float.
std::optional<float> VersionFromIdentification(std::string_view ati3);

}  // namespace k58::answer
