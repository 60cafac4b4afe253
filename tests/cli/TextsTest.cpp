#include <gtest/gtest.h>

#include "cli/CliTexts.h"
#include "language/Language.h"

namespace k58 {
namespace {

// What is filled in comes from outside (a file name, a reason the adapter or
// a file gave): it is copied as it is, never read as a pattern again.
TEST(Say, FillsEachPlaceholderOnceAndCopiesWhatIsFilledInAsItIs) {
  constexpr Bilingual kText = {"cannot read {0}: {1}", "{0} を読めません: {1}"};
  const struct {
    Language language;
    std::initializer_list<std::string_view> args;
    std::string said;
  } cases[] = {
      {Language::English, {"a.json", "gone"}, "cannot read a.json: gone"},
      {Language::Japanese, {"a.json", "gone"}, "a.json を読めません: gone"},
      {Language::English, {"{1}", "{0}"}, "cannot read {1}: {0}"},
      {Language::English, {"a.json"}, "cannot read a.json: {1}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EQ(Say(c.language, kText, c.args), c.said);
  }
  EXPECT_EQ(Say(Language::English, {"must be an object {...}", ""}, {"x"}),
            "must be an object {...}");
}

TEST(Say, TheCommandLinesMessagesGoThroughIt) {
  EXPECT_EQ(cli::Text(Language::English, cli::Msg::CannotWrite, {"/t/{0}.txt", "denied"}),
            "cannot write /t/{0}.txt: denied");
  EXPECT_EQ(cli::Text(Language::Japanese, cli::Msg::CannotWrite, {"/t/x.txt", "denied"}),
            "/t/x.txt に書き込めません: denied");
}

}  // namespace
}  // namespace k58
