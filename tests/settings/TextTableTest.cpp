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
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace k58
