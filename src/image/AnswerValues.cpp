/*
 * Cuts values out of an adapter's answer text and turns them into 16-bit integers, address pairs
 * or a version number. The slicing functions locate the key with FindKey, take the position just
 * behind it as the value's start and pass start and count to Slice, which refuses impossible
 * ranges. The number functions let ScanNumber mark the readable characters and ConvertSpan turn
 * that span into a double; those that yield integers round last. Positions are 1-based in the
 * slicing but 0-based in the number scan.
 */
#include "image/AnswerValues.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace k58::answer {

namespace {

using Pos = long long;  // signed, so that a count can come out negative

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// 1-based Mid$-style slice: count characters from position start1. Fails on a
// negative count or a start outside the text; a count that runs past the end
// takes what is there.
std::optional<std::string> Slice(std::string_view text, Pos start1, Pos count) {
  // A start one past the last character is allowed and gives an empty string; substr would throw
  // for anything beyond that.
  if (count < 0 || start1 < 1 || start1 > static_cast<Pos>(text.size()) + 1) return std::nullopt;
  return std::string(
      text.substr(static_cast<std::size_t>(start1 - 1), static_cast<std::size_t>(count)));
}

// With the key found at position 3 and 8 characters long, the value starts at 3 + 8 = 11.
Pos ValueStart(std::string_view text, std::string_view key) {
  return static_cast<Pos>(FindKey(text, key)) + static_cast<Pos>(key.size());
}

// The extent of a decimal number starting at `from` (sign, digits, fraction,
// exponent) and where its leading significant digit stands relative to the
// decimal point, which tells an overflow from an underflow.
struct NumberSpan {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the last character; begin when nothing readable
  bool negative = false;
  long long order = 0;  // > 0: the magnitude is at least 10^(order-1)
};

NumberSpan ScanNumber(std::string_view s, std::size_t from) {
  NumberSpan span;
  span.begin = span.end = from;
  std::size_t i = from;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    span.negative = s[i] == '-';
    ++i;
  }
  bool digits = false;
  bool significant = false;
  // "123.4" ends with order 3 and "0.05" with -1: zeros before the first significant digit count
  // only behind the point, and they count downwards.
  long long order = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    digits = true;
    if (s[i] != '0') significant = true;
    if (significant) ++order;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      digits = true;
      if (!significant) {
        if (s[i] == '0') {
          --order;
        } else {
          significant = true;
        }
      }
    }
  }
  // A sign or a point alone is no number; end still equals begin, which tells the callers so.
  if (!digits) return span;
  span.end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent joins the span only when a digit follows, so "5e+" ends after the 5.
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
      expNegative = s[j] == '-';
      ++j;
    }
    if (j < s.size() && IsDigit(s[j])) {
      long long exponent = 0;
      for (; j < s.size() && IsDigit(s[j]); ++j) {
        // The cap keeps a long run of exponent digits from overflowing the integer.
        exponent = std::min<long long>(exponent * 10 + (s[j] - '0'), 1'000'000'000LL);
      }
      order += expNegative ? -exponent : exponent;
      span.end = j;
    }
  }
  span.order = order;
  return span;
}

double ConvertSpan(std::string_view s, const NumberSpan& span) {
  if (span.end == span.begin) return 0.0;
  std::size_t first = span.begin;
  if (s[first] == '+') ++first;  // from_chars takes no plus sign
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(s.data() + first, s.data() + span.end, value);
  // from_chars leaves value unchanged here and does not tell the direction, so order decides:
  // "1e400" has order 401 and becomes infinite, "1e-400" has order -399 and becomes zero.
  if (ec == std::errc::result_out_of_range) {
    if (span.order > 0) {
      value = span.negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
    } else {
      value = span.negative ? -0.0 : 0.0;
    }
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  return value;
}

}  // namespace

std::size_t FindKey(std::string_view text, std::string_view key) {
  auto it = std::search(text.begin(), text.end(), key.begin(), key.end(),
                        [](char a, char b) { return Lower(a) == Lower(b); });
  if (it == text.end() && !key.empty()) return 0;
  return static_cast<std::size_t>(it - text.begin()) + 1;
}

std::optional<std::string> WholeValue(std::string_view text, std::string_view key) {
  // The 4 are the two CR LF pairs around the line. CR LF "AT$D2 = 5" CR LF has 13 characters and
  // the key 8, so 13 - 8 - 4 = 1 character is taken.
  Pos count = static_cast<Pos>(text.size()) - static_cast<Pos>(key.size()) - 4;
  return Slice(text, ValueStart(text, key), count);
}

std::optional<std::string> DigitValue(std::string_view text, std::string_view key) {
  Pos start = ValueStart(text, key);
  // Slice would return an empty string for a start just past the end, so that case is refused
  // here.
  if (start > static_cast<Pos>(text.size())) return std::nullopt;
  return Slice(text, start, 1);
}

std::optional<std::string> TwoDigitValue(std::string_view text, std::string_view key) {
  Pos start = ValueStart(text, key);
  const Pos size = static_cast<Pos>(text.size());
  if (start < 1 || start > size) return std::nullopt;
  // The 1-based start, used as a 0-based index, points one character further on. After "5" that
  // finds CR LF; in "10" it finds "0" and CR, so both digits are taken.
  auto next = text.substr(static_cast<std::size_t>(start), 2);
  if (next == "\r\n") return Slice(text, start, 1);
  if (start + 1 > size) return std::nullopt;
  return Slice(text, start, 2);
}

std::optional<AddressValue> AddressParts(std::string_view text, std::string_view key) {
  const Pos size = static_cast<Pos>(text.size());
  const Pos p = static_cast<Pos>(FindKey(text, key));
  const Pos k = static_cast<Pos>(key.size());
  const auto slashAt = text.find('/');
  AddressValue parts;
  if (slashAt == std::string_view::npos) {
    auto address = Slice(text, p + k, size - k - p - 1);
    if (!address) return std::nullopt;
    parts.address = std::move(*address);
    return parts;
  }
  const Pos s = static_cast<Pos>(slashAt) + 1;
  // With p = 3, k = 9 and the slash at 16, the address has 16 - 3 - 9 = 4 characters. A slash
  // ahead of the value makes the count negative and the whole read fails.
  auto address = Slice(text, p + k, s - p - k);
  auto sub = Slice(text, s + 1, size - s - 2);
  if (!address || !sub) return std::nullopt;
  parts.address = std::move(*address);
  parts.subAddress = std::move(*sub);
  return parts;
}

double LenientNumber(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  return ConvertSpan(value, ScanNumber(value, i));
}

std::optional<std::int16_t> RoundToInt16(double number) {
  if (!std::isfinite(number)) return std::nullopt;
  double lower = std::floor(number);
  double rest = number - lower;
  double rounded = lower;
  // 2.5 stays at 2 and 3.5 goes to 4; for -2.5 the floor is -3, which is odd, so the result is -2.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(lower, 2.0) != 0.0)) rounded = lower + 1.0;
  // Tested after rounding: 32767.4 passes as 32767, while 32767.5 becomes 32768 and fails.
  if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

std::optional<std::int16_t> LenientInt16(std::string_view value) {
  return RoundToInt16(LenientNumber(value));
}

std::optional<std::int16_t> StrictInt16(std::string_view value) {
  std::size_t first = 0;
  std::size_t last = value.size();
  while (first < last && IsBlank(value[first])) ++first;
  while (last > first && IsBlank(value[last - 1])) --last;
  auto trimmed = value.substr(first, last - first);
  NumberSpan span = ScanNumber(trimmed, 0);
  // An end of 0 covers an empty or unreadable value; an end short of the size means trailing
  // characters, as in "12x".
  if (span.end == 0 || span.end != trimmed.size()) return std::nullopt;
  return RoundToInt16(ConvertSpan(trimmed, span));
}

std::optional<float> VersionFromIdentification(std::string_view ati3) {
  auto v = ati3.rfind('V');
  if (v == std::string_view::npos) return std::nullopt;
  double number = LenientNumber(ati3.substr(v + 1));
  // Converting a double beyond float's range would be undefined, hence the test before the cast.
  if (!std::isfinite(number) || std::fabs(number) > FLT_MAX) return std::nullopt;
  return static_cast<float>(number);
}

}  // namespace k58::answer
