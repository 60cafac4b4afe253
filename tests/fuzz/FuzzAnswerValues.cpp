// The answer extraction and the number conversions of the read-out.
//
// Input: one byte whose value modulo 16 is the key's length, then the key
// and the answer's text.

#include "FuzzSupport.h"
#include "image/AnswerValues.h"

using namespace k58::answer;
using k58::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t keyLength = data[0] % 16;
  const std::string_view rest = k58::fuzz::Bytes(data + 1, size - 1);
  const std::string_view key = rest.substr(0, keyLength);
  const std::string_view text = rest.substr(key.size());

  // Every slice lies in the text, where the key ends (the text's start when
  // the key is absent).
  const std::size_t found = FindKey(text, key);
  Require(found <= text.size() + 1, "the key is found inside the text", text);
  const long long start = static_cast<long long>(found + key.size()) - 1;
  const auto at = [&](std::string_view slice) {
    const auto from = static_cast<std::size_t>(start);
    return start >= 0 && from + slice.size() <= text.size() &&
           text.substr(from, slice.size()) == slice;
  };
  if (auto value = WholeValue(text, key)) {
    Require(at(*value), "a whole value lies after the key", text);
    (void)StrictInt16(*value);
    (void)LenientInt16(*value);
  }
  if (auto digit = DigitValue(text, key))
    Require(digit->size() == 1 && at(*digit), "a digit is the character after the key", text);
  if (auto digits = TwoDigitValue(text, key))
    Require(!digits->empty() && digits->size() <= 2 && at(*digits), "two digits lie after the key",
            text);
  if (auto address = AddressParts(text, key)) {
    Require(at(address->address), "an address lies after the key", text);
    Require(address->subAddress.empty() || text.find(address->subAddress) != std::string_view::npos,
            "a sub-address is part of the text", text);
  }
  if (auto version = VersionFromIdentification(text)) (void)*version;
  return 0;
}
