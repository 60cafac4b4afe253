/*
 * Drives the closing of the main window, the restoring of defaults and the texts of the standard
 * boxes against a connected rig. A test queues the user's answers in the rig's messages, calls the
 * shell function, then reads what was recorded: the boxes shown, the lines the device received and
 * whether the port is still open. Faults are put into the adapter's configuration before the rig
 * is built from it, while modes and answers are set on the finished rig. Restoring defaults is
 * tested in two halves, the question that may refuse and the run that sends commands.
 */
#include <gtest/gtest.h>

#include "../startup/SimRig.h"
#include "shell/Closing.h"
#include "shell/ShellTexts.h"

namespace k58 {
namespace {

TEST(CloseMainWindow, SaveQuestionAnswersDecideWhatIsSentAndWhetherTheProgramEnds) {
  const struct {
    const char* name;
    Answer answer;
    bool closes;
    std::vector<std::string> sent;
  } cases[] = {
      {"yes stores", Answer::Yes, true, {"AT$S"}},
      {"no sends nothing", Answer::No, true, {}},
      {"cancel keeps the window", Answer::Cancel, false, {}},
  };
  // Each case builds its own rig, so the boxes, lines and help releases counted below belong to
  // that one answer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectedRig rig;
    rig.messages.answers = {c.answer};
    EXPECT_EQ(CloseMainWindow(rig.session, rig.messages, rig.help), c.closes);
    // An ASSERT, because the next line indexes the first box and must not run on an empty list.
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    const auto& box = rig.messages.shown[0];
    EXPECT_EQ(box.title, "保存");
    EXPECT_EQ(box.text, kSaveText);
    EXPECT_EQ(box.buttons, Buttons::YesNoCancel);
    EXPECT_EQ(rig.device.Lines(), c.sent);
    EXPECT_EQ(rig.device.IsOpen(), !c.closes);
    EXPECT_EQ(rig.help.quits, c.closes ? 1 : 0);
  }
}

TEST(CloseMainWindow, AfterCancelTheQuestionIsAskedAgain) {
  ConnectedRig rig;
  // Answers are used up in order: the first call takes Cancel and leaves the session usable, the
  // second takes No and ends it. Two recorded boxes show that the first answer was not remembered.
  rig.messages.answers = {Answer::Cancel, Answer::No};
  EXPECT_FALSE(CloseMainWindow(rig.session, rig.messages, rig.help));
  EXPECT_TRUE(CloseMainWindow(rig.session, rig.messages, rig.help));
  EXPECT_EQ(rig.messages.shown.size(), 2u);
}

TEST(CloseMainWindow, FailedStoreIsReportedAndTheProgramStillEnds) {
  sim::SimConfig config = Adapter(230400);
  // Only the store command goes unanswered, so connecting works and the failure falls on the step
  // after the user said Yes.
  config.faults.push_back({"AT$S", sim::Fault::Action::Silence});
  ConnectedRig rig(config);
  rig.messages.answers = {Answer::Yes};
  EXPECT_TRUE(CloseMainWindow(rig.session, rig.messages, rig.help));
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  EXPECT_FALSE(rig.device.IsOpen());
  EXPECT_GE(rig.clock.Elapsed(), 10.0);  // waited out the adapter's silence
}

TEST(CloseMainWindow, UnpluggedAdapterStillLetsTheProgramEnd) {
  ConnectedRig rig;
  rig.device.Vanish();
  rig.messages.answers = {Answer::Yes};
  EXPECT_TRUE(CloseMainWindow(rig.session, rig.messages, rig.help));
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
}

TEST(CloseMainWindow, OutsideNormalModeClosesWithoutAskingOrReleasingHelp) {
  for (int mode : {kNotConnected, kUpdateIncomplete}) {
    SCOPED_TRACE(mode);
    ConnectedRig rig;
    // The mode is changed after connecting, so the port is still open here and its closing can be
    // checked.
    rig.session.AdapterMode = mode;
    EXPECT_TRUE(CloseMainWindow(rig.session, rig.messages, rig.help));
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_TRUE(rig.device.Lines().empty());
    EXPECT_FALSE(rig.device.IsOpen());
    EXPECT_EQ(rig.help.quits, 0);
  }
}

TEST(RestoreDefaults, QuestionDecidesAndUpdateOnlyModeRefuses) {
  ConnectedRig asked;
  asked.messages.answers = {Answer::Cancel};
  EXPECT_FALSE(ConfirmRestoreDefaults(asked.session, asked.messages));
  ASSERT_EQ(asked.messages.shown.size(), 1u);
  EXPECT_EQ(asked.messages.shown[0].title, "初期値に戻す");
  EXPECT_EQ(asked.messages.shown[0].text, kRestoreText);
  EXPECT_EQ(asked.messages.shown[0].buttons, Buttons::OkCancel);
  EXPECT_TRUE(asked.device.Lines().empty());

  asked.messages.answers = {Answer::Ok};
  EXPECT_TRUE(ConfirmRestoreDefaults(asked.session, asked.messages));

  // No answer is queued for this rig: the refusal is the single box recorded, so the question
  // never came up.
  ConnectedRig updateOnly;
  updateOnly.session.AdapterMode = kUpdateIncomplete;
  EXPECT_FALSE(ConfirmRestoreDefaults(updateOnly.session, updateOnly.messages));
  EXPECT_EQ(updateOnly.messages.Standard(),
            std::vector<StandardBox>{StandardBox::UpdateIncomplete});
}

TEST(RestoreDefaults, DigitCodeAdapterIsResetIdentifiedInWordCodesAndReadAgain) {
  ConnectedRig rig(Adapter(230400, true, false, "1.40"));
  const std::string factory = rig.adapter.Value("$A8").value_or("?");
  // Picks a value sure to differ from the factory one: "0" becomes "1", anything else becomes "0".
  const std::string changed = factory == "0" ? "1" : "0";
  ASSERT_TRUE(rig.adapter.SetValue("$A8", changed));
  // The image gets the changed value too. If it already held the factory value, the last check
  // would pass even without a read-out after the reset.
  rig.session.image.Int("$A8") = static_cast<std::int16_t>(std::stoi(changed));
  EXPECT_TRUE(RunRestoreDefaults(rig.session, rig.messages));
  EXPECT_TRUE(rig.messages.shown.empty());
  ASSERT_GE(rig.device.Lines().size(), 3u);
  EXPECT_EQ(rig.device.Lines()[0], "AT&F");
  EXPECT_EQ(rig.device.Lines()[1], "ATI3");
  EXPECT_TRUE(rig.session.link.VerboseCodes);
  EXPECT_TRUE(rig.session.link.EchoOn);
  EXPECT_EQ(rig.session.AdapterMode, kNormal);
  EXPECT_FLOAT_EQ(rig.session.image.RomVersion, 1.4f);
  EXPECT_EQ(std::to_string(rig.session.image.Int("$A8")), factory);  // read back after the reset
}

TEST(RestoreDefaults, EachFailingStepShowsItsBoxAndStops) {
  const struct {
    const char* name;
    sim::Fault fault;
    StandardBox box;
    // 0 means the count is not checked. The other cases count up to and including the failing
    // command: 1 for AT&F, 2 once ATI3 has followed it.
    std::size_t linesSent;
  } cases[] = {
      {"reset refused", {"AT&F", sim::Fault::Action::Error}, StandardBox::AtCommandError, 1},
      {"identification silent",
       {"ATI3", sim::Fault::Action::Silence},
       StandardBox::AtCommandError,
       2},
      {"read-out fails", {"AT$A8?", sim::Fault::Action::Error}, StandardBox::DataInitError, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimConfig config = Adapter(230400);
    config.faults.push_back(c.fault);
    ConnectedRig rig(config);
    // A marker value: when the reset or the identification fails, the image must still hold this
    // 2, as the read-out has not begun.
    rig.session.image.Int("$A8") = 2;
    EXPECT_FALSE(RunRestoreDefaults(rig.session, rig.messages));
    EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{c.box});
    if (c.linesSent) {
      EXPECT_EQ(rig.device.Lines().size(), c.linesSent);
    }
    if (c.box == StandardBox::AtCommandError) {
      EXPECT_EQ(rig.session.image.Int("$A8"), 2);
    }
  }
}

TEST(RestoreDefaults, AdapterStillInDigitCodesAfterTheResetFails) {
  // Digit codes survive this reset: "0" CR is no word-code OK.
  ConnectedRig rig(Adapter(230400, true, false));
  // Replaces the simulated adapter's replies: whatever is sent comes back as its echo and a digit
  // 0, so the run stops after AT&F and never gets to ATI3.
  rig.device.responder = [](const std::string& line) { return line + "\r0\r"; };
  EXPECT_FALSE(RunRestoreDefaults(rig.session, rig.messages));
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  EXPECT_EQ(rig.device.Lines(), std::vector<std::string>{"AT&F"});
  EXPECT_TRUE(rig.session.link.VerboseCodes);
}

TEST(StandardBoxText, GivesEachBoxItsText) {
  EXPECT_EQ(StandardBoxText(StandardBox::InputError, 0), "入力ｴﾗｰ");
  EXPECT_EQ(StandardBoxText(StandardBox::DataInitError, 0), "ﾃﾞｰﾀ初期化ｴﾗｰ");
  EXPECT_EQ(StandardBoxText(StandardBox::AtCommandError, 0), "ATｺﾏﾝﾄﾞｴﾗｰ");
  EXPECT_EQ(StandardBoxText(StandardBox::FileReadError, 0), "ﾌｧｲﾙﾘｰﾄﾞｴﾗｰ");
  // The number appears in the port text alone; the other boxes are passed 0 and show none.
  EXPECT_EQ(StandardBoxText(StandardBox::PortError, 3), "COMﾎﾟｰﾄ 3 がｵｰﾌﾟﾝできません。");
  EXPECT_EQ(StandardBoxText(StandardBox::UpdateIncomplete, 0),
            "ＱＮＴミルトＫ－５８ＴＡがバージョンアップ未完状態のため、\r"
            "バージョンアップ以外の機能を実行することができません。");
}

}  // namespace
}  // namespace k58
