#include <gtest/gtest.h>

#include "support/RecordingMessages.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"
#include "update/UpdateSelection.h"

namespace k58 {
namespace {

TEST(PatternFilter, DeletesPathAndListCharactersAndStepsTheCaretBack) {
  const struct {
    std::u16string typed;
    int caret;  // where it stood after the change
    std::u16string kept;
    int caretAfter;
  } cases[] = {
      {u"a:b", 3, u"ab", 2},        // letter, colon, letter typed in turn: the colon went at 2
      {u"a:", 2, u"a", 1},          //
      {u":", 1, u"", 0},            // caret after the first position steps back
      {u":*.BIN", 0, u"*.BIN", 0},  // caret at the start stays
      {u"\\\"/:,;<>|", 9, u"", 0},
      {u"*.B?N", 5, u"*.B?N", 5},  // wildcards and everything else stay
      {u"ｆｗ*.bin", 7, u"ｆｗ*.bin", 7},
      {u"a;b;c", 5, u"abc", 3},  // one step back however much went
  };
  for (const auto& c : cases) {
    std::u16string text = c.typed;
    int caret = c.caret;
    const bool changed = FilterPatternText(text, caret);
    EXPECT_EQ(changed, c.typed != c.kept);
    EXPECT_TRUE(text == c.kept);
    EXPECT_EQ(caret, c.caretAfter);
  }
}

TEST(ChosenPath, JoinsFolderAndFileWithOneSlash) {
  EXPECT_EQ(ChosenPath("/", "FW.BIN"), "/FW.BIN");
  EXPECT_EQ(ChosenPath("/media/usb", "fw.bin"), "/media/usb/fw.bin");
  EXPECT_EQ(ChosenPath("/media/usb/", "fw.bin"), "/media/usb/fw.bin");
}

TEST(RootOf, TheLongestRootThatHoldsThePath) {
  const std::vector<std::string> roots = {"/", "/home/user", "/media/user/USB"};
  EXPECT_EQ(RootOf("/", roots), 0u);
  EXPECT_EQ(RootOf("/work/fw", roots), 0u);
  EXPECT_EQ(RootOf("/home/user", roots), 1u);
  EXPECT_EQ(RootOf("/home/user/fw", roots), 1u);
  EXPECT_EQ(RootOf("/home/username", roots), 0u);  // a longer name is not inside
  EXPECT_EQ(RootOf("/media/user/USB/x/y", roots), 2u);
  EXPECT_EQ(RootOf("/x", {"/home/user"}), 0u);  // none holds it
}

struct StartRig {
  VirtualClock clock;
  ScriptedDevice device{clock};
  NoEventPump events;
  Session session{device, clock, events};
  RecordingMessages messages;
  int transfers = 0;
  bool Start(const std::string& path, bool succeeds) {
    return StartUpdate(session, messages, path, [&] {
      ++transfers;
      return succeeds;
    });
  }
};

TEST(StartUpdate, WithoutAFileNothingHappens) {
  StartRig rig;
  rig.session.AdapterMode = kNormal;
  EXPECT_FALSE(rig.Start("", true));  // an unscripted question would throw
  EXPECT_EQ(rig.transfers, 0);
  EXPECT_EQ(rig.session.AdapterMode, kNormal);
}

TEST(StartUpdate, CancelInTheQuestionLeavesEverythingAsItWas) {
  StartRig rig;
  rig.session.AdapterMode = kNormal;
  rig.messages.answers = {Answer::Cancel};
  EXPECT_FALSE(rig.Start("/x/FW.BIN", true));
  EXPECT_EQ(rig.transfers, 0);
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].title, "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ実行の確認");
  EXPECT_EQ(rig.messages.shown[0].text, "本当に実行してよろしいですか？");
  EXPECT_EQ(rig.messages.shown[0].buttons, Buttons::OkCancel);
  EXPECT_EQ(rig.session.AdapterMode, kNormal);
}

TEST(StartUpdate, EitherOutcomeIsReportedAndLeavesUpdateOnlyMode) {
  using Kind = RecordingMessages::Box::Kind;
  const struct {
    bool succeeds;
    Kind kind;
    const char* title;
    const char* text;
  } cases[] = {
      {true, Kind::Information, "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ終了",
       "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟが終了しました。\r設定ﾕｰﾃｨﾘﾃｨを終了します。"},
      {false, Kind::Warning, "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ失敗",
       "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟに失敗しました。\r設定ﾕｰﾃｨﾘﾃｨを終了します。"},
  };
  for (const auto& c : cases) {
    StartRig rig;
    rig.session.AdapterMode = kNormal;
    rig.messages.answers = {Answer::Ok};
    EXPECT_TRUE(rig.Start("/x/FW.BIN", c.succeeds));
    EXPECT_EQ(rig.transfers, 1);
    ASSERT_EQ(rig.messages.shown.size(), 2u);
    EXPECT_EQ(rig.messages.shown[1].kind, c.kind);
    EXPECT_EQ(rig.messages.shown[1].title, c.title);
    EXPECT_EQ(rig.messages.shown[1].text, c.text);
    EXPECT_EQ(rig.session.AdapterMode, kUpdateIncomplete);
  }
}

}  // namespace
}  // namespace k58
