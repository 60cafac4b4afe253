// libFuzzer entry over the answer extraction and the number conversions.
// Built only with clang (see CMakeLists.txt); run by hand, e.g.
//   ./fuzz_answer_values -max_total_time=60

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "image/AnswerValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace k58::answer;
  if (size == 0) return 0;
  // The first byte picks the key's length, the rest is split into key and answer.
  const std::size_t keyLength = data[0] % 16;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view key = rest.substr(0, keyLength);
  const std::string_view text = rest.substr(key.size());

  (void)FindKey(text, key);
  if (auto v = WholeValue(text, key)) {
    (void)LenientInt16(*v);
    (void)StrictInt16(*v);
  }
  if (auto v = DigitValue(text, key)) (void)LenientInt16(*v);
  if (auto v = TwoDigitValue(text, key)) (void)LenientInt16(*v);
  (void)AddressParts(text, key);
  (void)VersionFromIdentification(text);
  return 0;
}
