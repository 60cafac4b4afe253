#include <gtest/gtest.h>

#include "settings/TextTable.h"

namespace k58 {
namespace {

TEST(TextTable, WidthCountsFullWidthTwiceAndHalfWidthKatakanaOnce) {
  const struct {
    const char* text;
    int width;
  } cases[] = {
      {"", 0},  {"AT$A8", 5}, {"呼出信号２", 10},   {"ｷｬﾝｾﾙ", 5}, {"ＴＥＬ１ 3", 10},
      {"—", 1}, {"\xff", 1},  {"ｉ・ナンバー", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

TEST(TextTable, LinesUpColumnsByWhatTheTerminalShows) {
  EXPECT_EQ(Tabulated({{"$A8", "呼出信号設定", "1"}, {"$A10", "ｷｬｯﾁﾎﾝ", "0"}, {"x"}}),
            "$A8   呼出信号設定  1\n"
            "$A10  ｷｬｯﾁﾎﾝ        0\n"
            "x\n");
}

TEST(TextTable, NothingFromOutsideCanSteerTheTerminal) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"ROM Version V1.60", "ROM Version V1.60"},
      {"a\x1b[2Jb", "a?[2Jb"},
      {"line\nnext\ttab\r", "line\nnext\ttab?"},
      {"\x7f\xc2\x9b", "??"},        // DEL and the one-byte CSI as UTF-8
      {"\x83\x65\x83\x58", "?e?X"},  // Shift-JIS is not UTF-8
      {"\xe5\x91\xbc\xe5", "呼?"},   // cut short
      {"ﾃﾞｰﾀ", "ﾃﾞｰﾀ"},
      // Not UTF-8 either, though shaped like it: an overlong "A", a surrogate
      // and a code point beyond Unicode. JSON output refuses all three.
      {"\xc1\x81", "?"},
      {"\xed\xa0\x80", "?"},
      {"\xf4\x90\x80\x80", "?"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.in), c.out) << c.in;
  for (const auto& c : cases) EXPECT_EQ(Printable(c.out), c.out) << "not stable: " << c.out;
}

}  // namespace
}  // namespace k58
