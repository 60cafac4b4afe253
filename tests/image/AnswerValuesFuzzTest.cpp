// A bounded, seeded random drive of the answer extraction and the number
// conversions. Under the sanitizer build any out-of-range access or undefined
// conversion stops it; the checks below catch wrong but defined results.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "image/AnswerValues.h"

namespace k58 {
namespace {

using namespace answer;

constexpr unsigned kSeed = 0x58A5u;

const char* const kKeys[] = {"AT$D2 = ", "AT$A29 =",     "ATI3 = ", "AT$N9 = ", "AT&Z13 = ",
                             "AT#ZN = ", "AT\\T1/1* = ", "=",       "A",        ""};
const char* const kPieces[] = {"\r\n",      "AT$D2 = ",
                               "at$d2 = ",  "AT$A29 =",
                               "ATI3 = ",   "AT$N9 = ",
                               "AT&Z13 = ", "AT#ZN = ",
                               "/",         " ",
                               "V",         "v",
                               "1",         "10",
                               "-",         "+",
                               ".",         "e",
                               "E",         "32767",
                               "99999",     "\r",
                               "\n",        "OK",
                               "0",         "ROM Version V1.40"};

std::string RandomText(std::mt19937& rng) {
  std::uniform_int_distribution<int> pieces(0, 12);
  std::uniform_int_distribution<int> which(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::string text;
  const int n = pieces(rng);
  for (int i = 0; i < n; ++i) {
    if (rng() % 4 == 0) {
      text += static_cast<char>(anyByte(rng));
    } else {
      text += kPieces[which(rng)];
    }
  }
  return text;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The whole-value, digit, two-digit and address slices of random answers stay
// inside the answer, where the key says.
TEST(AnswerValuesFuzz, SlicesOfRandomAnswersStayInsideThem) {
  std::mt19937 rng(kSeed);
  for (int i = 0; i < 60000; ++i) {
    const std::string text = RandomText(rng);
    const std::string key = kKeys[rng() % std::size(kKeys)];
    SCOPED_TRACE(testing::Message() << "text \"" << text << "\" key \"" << key << "\"");
    const std::size_t p = FindKey(text, key);
    ASSERT_LE(p, text.size() + 1);
    if (p > 0) {
      ASSERT_TRUE(SameIgnoringCase(text.substr(p - 1, key.size()), key));
    }
    // Where the value starts, 0-based; the key absent counts as position 0.
    const long long start = static_cast<long long>(p + key.size()) - 1;

    if (auto v = WholeValue(text, key)) {
      ASSERT_GE(start, 0);
      ASSERT_LE(v->size() + key.size() + 4, text.size());
      ASSERT_EQ(*v, text.substr(start, v->size()));
    } else {
      ASSERT_TRUE(text.size() < key.size() + 4 || start < 0);
    }
    if (auto d = DigitValue(text, key)) {
      ASSERT_EQ(d->size(), 1u);
      ASSERT_EQ((*d)[0], text.at(start));
    }
    if (auto d = TwoDigitValue(text, key)) {
      ASSERT_TRUE(d->size() == 1 || d->size() == 2);
      ASSERT_EQ(*d, text.substr(start, d->size()));
    }
    if (auto a = AddressParts(text, key)) {
      ASSERT_LE(a->address.size() + a->subAddress.size(), text.size());
      ASSERT_EQ(a->address, text.substr(start, a->address.size()));
      if (text.find('/') == std::string::npos) {
        ASSERT_TRUE(a->subAddress.empty());
      }
    }
    if (auto n = LenientInt16(text)) {
      ASSERT_GE(*n, -32768);
      ASSERT_LE(*n, 32767);
    }
    (void)StrictInt16(text);
    (void)VersionFromIdentification(text);
  }
}

// Numbers written with blanks before and text after them read back as the
// nearest integer, halves to even: checked against the floating-point unit's
// own round-to-nearest-even.
TEST(AnswerValuesFuzz, NumbersReadBackAsTheirNearestEvenInteger) {
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  std::mt19937 rng(kSeed + 1);
  std::uniform_real_distribution<double> anyValue(-40000.0, 40000.0);
  std::uniform_int_distribution<int> halves(-80000, 80000);
  const char* const tails[] = {"", "\r\n", "x", " 5", "sec", "/3", ".", "e", "-"};
  char buffer[64];
  for (int i = 0; i < 40000; ++i) {
    // Every other value is an exact half, where the rounding rule shows.
    const double value = (i % 2) ? halves(rng) / 2.0 : anyValue(rng);
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    const double written = std::stod(buffer);
    const double nearest = std::nearbyint(written);
    std::optional<std::int16_t> expected;
    if (nearest >= -32768.0 && nearest <= 32767.0) expected = static_cast<std::int16_t>(nearest);

    const std::string blanks(rng() % 3, ' ');
    const std::string tail = tails[rng() % std::size(tails)];
    const std::string text = blanks + buffer + tail;
    ASSERT_EQ(LenientInt16(text), expected) << text;
    ASSERT_EQ(StrictInt16(blanks + buffer + blanks), expected) << buffer;
    if (!tail.empty() && tail != "\r\n") {
      ASSERT_EQ(StrictInt16(std::string(buffer) + tail), std::nullopt) << buffer << tail;
    }
  }
}

}  // namespace
}  // namespace k58
