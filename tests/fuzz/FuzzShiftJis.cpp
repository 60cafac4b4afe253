// The adapter's Shift_JIS texts as they become UTF-8 for the windows.

#include <algorithm>

#include "FuzzSupport.h"
#include "calls/ShiftJis.h"

using namespace k58;
using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const std::string text = sjis::ToUtf8(bytes);
  Require(fuzz::IsUtf8(text), "the decoded text is well-formed UTF-8", text);

  // Every byte shows as something, and no pair is taken that the wrap would
  // split: each character the wrap counts is at least one code point.
  std::size_t characters = 0;
  for (std::size_t at = 0; at < bytes.size(); ++characters) {
    const std::size_t length = sjis::CharLength(bytes, at);
    Require(length == 1 || length == 2, "a character is one or two bytes");
    Require(at + length <= bytes.size(), "a character ends inside the text");
    at += length;
  }
  const std::size_t points = fuzz::CodePoints(text);
  Require(points <= bytes.size(), "no byte gives two code points", text);
  Require(points >= characters, "no pair is decoded that the wrap keeps apart", text);

  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
    Require(text == bytes, "ASCII is kept as it is", text);

  // After a byte below 0x40 (neither a lead nor a trail byte) decoding starts
  // afresh, so the text decodes in two pieces as it does whole: nothing is
  // lost or doubled where the converter's output buffer fills.
  const auto middle = bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2);
  const auto cut = std::find_if(middle, bytes.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x40; });
  if (cut != bytes.end()) {
    const std::size_t head = static_cast<std::size_t>(cut - bytes.begin()) + 1;
    const std::string pieces =
        sjis::ToUtf8(bytes.substr(0, head)) + sjis::ToUtf8(bytes.substr(head));
    Require(pieces == text, "a text decodes in pieces as it does whole", bytes);
  }
  return 0;
}
