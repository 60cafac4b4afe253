#include <gtest/gtest.h>

#include <random>

#include "calls/ShiftJis.h"

namespace k58 {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(ShiftJis, DecodesTheAdaptersCodePage) {
  const struct {
    const char* name;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"ascii stays", "ROM Version V1.40", "ROM Version V1.40"},
      {"backslash is no yen sign", "AT\\H0 =~", "AT\\H0 =~"},
      {"half-width katakana", "\xBA\xDD\xCB\xDF\xAD\xB0\xC0", "ｺﾝﾋﾟｭｰﾀ"},
      {"kanji in pairs", "\x92\xCA\x90\x4D\x8B\x4C\x98\x5E", "通信記録"},
      {"vendor extension", "\x87\x40", "①"},
      {"control characters pass",
       std::string("a\x01\t\x1B"
                   "b"),
       std::string("a\x01\t\x1B"
                   "b")},
      {"nul passes", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"byte outside the code page", "a\xA0z", std::string("a") + kReplacement + "z"},
      {"lead byte without trail at the end", "ok\x81", std::string("ok") + kReplacement},
      {"lead byte before a line end", "x\x81\r\ny", std::string("x") + kReplacement + "\r\ny"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sjis::ToUtf8(c.bytes), c.utf8);
  }
}

TEST(ShiftJis, CharLengthPairsOnlyALeadWithATrail) {
  const struct {
    std::string bytes;
    std::size_t at;
    std::size_t length;
  } cases[] =
      {
          {"A", 0, 1},        {"\xB1", 0, 1},      {"\x88\xA0", 0, 2},
          {"\xE0\x40", 0, 2}, {"\x81", 0, 1},      {"\x81\r", 0, 1},
          {"\x81\x7F", 0, 1}, {"a\x8E\x9E", 1, 2}, {"\x8E\x9E", 1, 1},  // a trail byte alone
      };
  for (const auto& c : cases) EXPECT_EQ(sjis::CharLength(c.bytes, c.at), c.length) << c.at;
}

// Arbitrary bytes, as a damaged line might deliver: nothing is lost after a
// bad byte, and the text after the noise arrives whole.
TEST(ShiftJis, ArbitraryBytesDecodeWithoutLosingWhatFollows) {
  std::mt19937 random(58);
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(random() & 0xFF);
  bytes += "\n\x81\n";  // a pair cut short
  bytes += "END OF LOG \xBA\xDD";
  const std::string utf8 = sjis::ToUtf8(bytes);
  EXPECT_TRUE(utf8.ends_with(std::string(kReplacement) + "\nEND OF LOG ｺﾝ"))
      << utf8.substr(utf8.size() - 40);
  EXPECT_GE(utf8.size(), bytes.size() / 2);
}

}  // namespace
}  // namespace k58
