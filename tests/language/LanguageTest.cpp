#include <gtest/gtest.h>

#include <string>

#include "language/Language.h"

namespace k58 {
namespace {

// What the programs fill in comes from outside (a device path, a file name,
// what a port server said): it is put in as it stands, never read as a
// pattern itself.
TEST(Fill, PutsEachArgumentWhereItsNumberStandsAndNothingMore) {
  const struct {
    const char* pattern;
    std::initializer_list<std::string_view> args;
    std::string filled;
  } cases[] = {
      {"{0} on {1}", {"ATI3", "COM1"}, "ATI3 on COM1"},
      {"{1} は {0} を受け付けません", {"AT$S", "ＴＡ"}, "ＴＡ は AT$S を受け付けません"},
      {"{0}{0}", {"x"}, "xx"},
      {"{0} and {2}", {"a", "b"}, "a and {2}"},  // no argument: left as written
      {"{0}", {"/dev/{1}"}, "/dev/{1}"},        // an argument is not filled again
      {"{a} {} {", {"x"}, "{a} {} {"},
      {"", {"x"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Fill(c.pattern, c.args), c.filled);
  }
}

TEST(Say, PicksTheReadersLanguage) {
  constexpr Bilingual kText = {"{0} bit/s", "{0} ビット/秒"};
  EXPECT_EQ(Say(Language::English, kText, {"9600"}), "9600 bit/s");
  EXPECT_EQ(Say(Language::Japanese, kText, {"9600"}), "9600 ビット/秒");
}

}  // namespace
}  // namespace k58
