// The port common settings dialog on screen (offscreen platform): opened
// from the main window, the hints under a real pointer, the digit filter on
// real keys, registering, failing and cancelling.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "DialogRig.h"
#include "app/Dialogs.h"
#include "dialogs/CommDat.h"
#include "settings/PortCommonSettings.h"
#include "shell/Main.h"

namespace k58 {
namespace {

// Drives the CommDat dialog against DialogRig's simulated adapter with simulated mouse and key
// events. A test opens the dialog, either through Main or directly with the rig's Open, acts on
// controls by their layout keys, and then checks the widgets, the recorded boxes and help
// contexts, the adapter's transcript or the session image. The dialog is held in a QPointer
// because closing it ends in a deferred deletion, which Gone runs before testing for null.
void MoveOver(QWidget* widget) {
  QTest::mouseMove(widget, widget->rect().center());
  QApplication::processEvents();
}

// Joins the visible hints in fixed order with "+": none gives "", two would give "Text2+Text3".
// Comparing with a single name therefore also proves that the other two are hidden.
std::string Shown(CommDat& dialog) {
  std::string shown;
  for (const char* hint : {"Text2", "Text3", "Text4"}) {
    if (dialog.Controls().Visible(hint)) shown += (shown.empty() ? "" : "+") + std::string(hint);
  }
  return shown;
}

TEST(CommDat, OpensFromMainAndWhatItRegistersShowsOnReopening) {
  // Declared before main so that it is destroyed after it, since main is built on rig.ctx.
  DialogRig rig;
  Main main(rig.ctx);
  RegisterDialogs(main);
  main.show();
  auto* button = main.findChild<QPushButton*>("Command1");
  ASSERT_TRUE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  QPointer<CommDat> dialog = main.findChild<CommDat*>();
  // findChild sees only descendants of main, so a dialog opened as a separate window is looked for
  // among the top-level widgets.
  if (!dialog) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<CommDat*>(w)) dialog = d;
  }
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ポート共通設定"));

  QtDialogControls& controls = dialog->Controls();
  // The starting state is read instead of assumed: the click below toggles the box, and the
  // reopened dialog must show the opposite.
  const bool global2 = controls.Checked("Check2(1)");
  ClickBox(controls.Option("Option4", 2));
  ClickBox(controls.CheckBox("Check2(1)"));
  ClickBox(controls.CheckBox("Check5(2)"));
  controls.LineEdit("Text1(2)")->setText("0451112222");
  QTest::mouseClick(controls.Button("Command2"), Qt::LeftButton);

  EXPECT_TRUE(Gone(dialog));
  EXPECT_TRUE(rig.messages.shown.empty());
  // DialogRig clears the transcript after reading the image, so this counts only what went out
  // since then.
  EXPECT_EQ(rig.adapter.Transcript().size(), 19u);
  EXPECT_EQ(rig.adapter.Value("C2"), "2");
  EXPECT_EQ(rig.adapter.Value("$E3"), "0451112222");
  EXPECT_TRUE(main.isVisible());

  QTest::mouseClick(button, Qt::LeftButton);
  // Gone has left the pointer null, so it is set again only if the second click really opened a
  // visible dialog.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<CommDat*>(w); d && d->isVisible()) dialog = d;
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->Controls().Selected("Option4"), 2);
  EXPECT_EQ(dialog->Controls().Checked("Check2(1)"), !global2);
  EXPECT_EQ(dialog->Controls().Text("Text1(2)"), "0451112222");
  dialog->close();
}

TEST(CommDat, HintsFollowThePointerOnlyWhileTheDialogIsActive) {
  struct Step {
    const char* over;
    const char* shown;
  };
  struct Case {
    const char* version;
    std::vector<Step> steps;
  };
  // The steps of a case run in one open dialog, so each also checks that the hint before it has
  // gone. With 1.50, Frame5 brings up Text2, Text1(0) replaces it with Text4, and Command1 leaves
  // none.
  const Case cases[] = {
      {"1.10", {{"Option3(1)", ""}, {"Check3(0)", ""}, {"Text1(1)", ""}}},
      {"1.30", {{"Option3(1)", "Text2"}, {"Check5(1)", "Text3"}, {"Check1(0)", ""}}},
      {"1.50",
       {{"Frame5", "Text2"},
        {"Text1(0)", "Text4"},
        {"Command1", ""},
        {"Option9(2)", "Text4"},
        {"Text4", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    DialogRig rig(c.version);
    QPointer<CommDat> dialog = rig.Open<CommDat>();
    for (const Step& step : c.steps) {
      MoveOver(dialog->Controls().Widget(step.over));
      EXPECT_EQ(Shown(*dialog), step.shown) << "over " << step.over;
    }
    dialog->close();
  }

  DialogRig rig("1.50");
  QPointer<CommDat> dialog = rig.Open<CommDat>();
  MoveOver(dialog->Controls().Widget("Frame16"));
  // The hint must be up before the dialog loses activation, or the check after the next move would
  // prove nothing.
  ASSERT_EQ(Shown(*dialog), "Text4");
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  MoveOver(dialog->Controls().Widget("Check1(0)"));
  // An active dialog would have changed its hint on this move, so the unchanged Text4 shows that
  // the move was ignored.
  EXPECT_EQ(Shown(*dialog), "Text4");
  dialog->close();
}

TEST(CommDat, NumberFieldsKeepOnlyDigitsAsTheyAreTypedAndPasted) {
  DialogRig rig;
  QPointer<CommDat> dialog = rig.Open<CommDat>();
  QLineEdit* field = dialog->Controls().LineEdit("Text1(0)");
  field->clear();
  field->setFocus();
  QTest::keyClicks(field, "03a-12");
  // The letter and the hyphen are dropped while typing goes on: 0, 3, 1 and 2 remain, and the
  // cursor stands after the fourth digit.
  EXPECT_EQ(field->text(), "0312");
  EXPECT_EQ(field->cursorPosition(), 4);
  field->setCursorPosition(2);
  field->insert("(99)");  // what a paste does
  // Inserted at position 2, between 03 and 12, the text loses its parentheses and only 99 stays.
  EXPECT_EQ(field->text(), "039912");
  EXPECT_EQ(field->cursorPosition(), 5);
  EXPECT_EQ(field->maxLength(), 20);
  dialog->close();
}

TEST(CommDat, AFailedCommandShowsTheBoxOnceClosesAndKeepsLaterEntries) {
  DialogRig rig;
  // The fault is added only now, after the rig's constructor has read the image, so it cannot
  // disturb that reading. The lambda is called on the spot and hands over a changed copy of the
  // current configuration.
  rig.adapter.Reconfigure([&] {
    sim::SimConfig config = rig.adapter.Config();
    config.faults.push_back({"AT$B6=*", sim::Fault::Action::Error});
    return config;
  }());
  // A copy, not a reference, so that the image after the failure can be compared with its state
  // before the dialog opened.
  const SettingsImage before = rig.session.image;
  QPointer<CommDat> dialog = rig.Open<CommDat>();
  ClickBox(dialog->Controls().CheckBox("Check1(2)"));
  QTest::mouseClick(dialog->Controls().Button("Command2"), Qt::LeftButton);

  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  // Registering stops early: the successful run in the first test leaves 19 entries.
  EXPECT_EQ(rig.adapter.Transcript().size(), 5u);
  EXPECT_EQ(rig.session.image.Int("$N6"), before.Int("$N6"));
  EXPECT_FALSE(rig.session.AdapterBusy);
  EXPECT_TRUE(Gone(dialog));
}

TEST(CommDat, EnterInAFieldCancelsAndHelpOpensContextTwo) {
  DialogRig rig;
  QPointer<CommDat> dialog = rig.Open<CommDat>();
  auto* action = dialog->findChild<QAction*>("HELP_COMMDAT");
  ASSERT_NE(action, nullptr);
  action->trigger();
  EXPECT_EQ(rig.help.contexts, std::vector<int>{2});
  QLineEdit* field = dialog->Controls().LineEdit("Text1(1)");
  field->setFocus();
  QTest::keyClicks(field, "5");
  // Return in a line edit presses the dialog's default button, which is Command1, not the
  // registering Command2. The 5 just typed is therefore never sent, and the transcript stays
  // empty.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(Gone(dialog));
  EXPECT_TRUE(rig.adapter.Transcript().empty());
}

TEST(CommDat, EveryControlStandsAtItsPlaceWithItsNames) {
  DialogRig rig;
  QPointer<CommDat> dialog = rig.Open<CommDat>();
  // The hints grow to their text, within the area above the i-number frame.
  ExpectLayout(*dialog, PortCommonLayout(), {"Text2", "Text3", "Text4"});
  // For grown controls ExpectLayout checks the left edge and the least size but not the top, so
  // the vertical limits are checked here.
  for (const char* hint : {"Text2", "Text3", "Text4"}) {
    const QRect at = dialog->Controls().Widget(hint)->geometry();
    EXPECT_LE(at.bottom(), dialog->Controls().Widget("Frame16")->y()) << hint;
    EXPECT_GE(at.top(), 8) << hint;
  }
  EXPECT_EQ(dialog->Controls().Widget("Check4(1)")->accessibleName(),
            QStringLiteral("ｉ・ナンバー情報２ ｉ・ナンバー着信設定 TEL2"));
  EXPECT_TRUE(qobject_cast<QPushButton*>(dialog->Controls().Button("Command1"))->isDefault());
  auto* hint = qobject_cast<QPlainTextEdit*>(dialog->Controls().Widget("Text4"));
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isReadOnly());
  // isHidden reports the widget's own state, whereas a false isVisible could also come from a
  // hidden parent.
  EXPECT_TRUE(hint->isHidden());
  dialog->close();
}

}  // namespace
}  // namespace k58
