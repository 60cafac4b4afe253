// The data port settings dialog on screen (offscreen platform): opened from
// the main window, registered with real clicks and keys, greyed below
// firmware 1.3, failing part-way, and without a default button.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "DialogRig.h"
#include "app/Dialogs.h"
#include "dialogs/Data_1.h"
#include "settings/DataPortSettings.h"
#include "shell/Main.h"

namespace k58 {
namespace {

// Covers the Data_1 dialog from the main window's Command6 button to the values stored in the
// simulated adapter. Tests set options, lists and number fields with clicks, keys or direct calls,
// register with Command1, and then compare the adapter's values, the length of its transcript and
// the session's image. A closed dialog is deleted later, so Gone flushes that deletion before the
// next one is looked up. The lookup here returns visible dialogs only and gives null when there is
// none, which the callers assert on.
QPointer<Data_1> VisibleDataPortDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<Data_1*>(w); d && d->isVisible()) return d;
  return nullptr;
}

TEST(Data_1, OpensFromMainAndWhatItRegistersShowsOnReopening) {
  DialogRig rig;
  Main main(rig.ctx);
  RegisterDialogs(main);
  main.show();
  auto* button = main.findChild<QPushButton*>("Command6");
  ASSERT_TRUE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  QPointer<Data_1> dialog = VisibleDataPortDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" データポート設定"));

  QtDialogControls& controls = dialog->Controls();
  // The three groups get different indexes (1, 0 and 3), so a mix-up between groups would show
  // when the dialog is reopened.
  ClickBox(controls.Option("Option4", 1));
  ClickBox(controls.Option("Option3", 0));
  ClickBox(controls.Option("Option1", 3));
  QComboBox* timer = controls.ComboBox("Combo5");
  timer->setFocus();
  // End moves a closed combo box to its last entry, whose text is 10; that same number is expected
  // in $N10 after registering.
  QTest::keyClick(timer, Qt::Key_End);
  // List position and stored value differ here: entry 0 reads 15 on screen, while the adapter
  // receives 1 in $N14.
  controls.ComboBox("Combo7")->setCurrentIndex(0);
  QLineEdit* sub = controls.LineEdit("Text2");
  sub->setFocus();
  // The hyphen is filtered out as it is typed, leaving 123. The adapter stores "/123" for #ZN, and
  // the slash is taken off again when the dialog reloads, so the field shows 123.
  QTest::keyClicks(sub, "12-3");
  QTest::mouseClick(controls.Button("Command1"), Qt::LeftButton);

  EXPECT_TRUE(Gone(dialog));
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_EQ(rig.adapter.Transcript().size(), 15u);
  EXPECT_EQ(rig.adapter.Value("$M3"), "1");
  EXPECT_EQ(rig.adapter.Value("$M1"), "0");
  EXPECT_EQ(rig.adapter.Value("&D"), "0");
  EXPECT_EQ(rig.adapter.Value("$D12"), "0");
  EXPECT_EQ(rig.adapter.Value("$N10"), "10");
  EXPECT_EQ(rig.adapter.Value("$N14"), "1");
  EXPECT_EQ(rig.adapter.Value("#ZN"), "/123");
  EXPECT_TRUE(main.isVisible());

  // Reuses the button of the same main window, so the reopened dialog reads the session that the
  // first one has just written.
  QTest::mouseClick(button, Qt::LeftButton);
  dialog = VisibleDataPortDialog();
  ASSERT_TRUE(dialog);
  QtDialogControls& again = dialog->Controls();
  EXPECT_EQ(again.Selected("Option4"), 1);
  EXPECT_EQ(again.Selected("Option3"), 0);
  EXPECT_EQ(again.Selected("Option1"), 3);
  EXPECT_EQ(again.ComboBox("Combo5")->currentText(), QStringLiteral("10"));
  EXPECT_EQ(again.ComboBox("Combo7")->currentText(), QStringLiteral("15"));
  EXPECT_EQ(again.Text("Text2"), "123");
  dialog->close();
}

// With firmware 1.20 the affected group has no selected option and the list no current entry, so a
// greyed control does not pretend to show a setting. Frame11 is checked as a neighbour that must
// stay enabled.
TEST(Data_1, Before13TheRingingSettingsAreGreyedEmptyAndNotSent) {
  DialogRig rig("1.20");
  QPointer<Data_1> dialog = rig.Open<Data_1>();
  QtDialogControls& controls = dialog->Controls();
  for (const char* key :
       {"Frame12", "Option5(0)", "Option5(1)", "Option5(2)", "Frame13", "Combo7", "Label13"})
    EXPECT_FALSE(controls.Widget(key)->isEnabled()) << key;
  EXPECT_EQ(controls.Selected("Option5"), std::nullopt);
  EXPECT_EQ(controls.ComboBox("Combo7")->currentIndex(), -1);
  EXPECT_TRUE(controls.Widget("Frame11")->isEnabled());
  QTest::mouseClick(controls.Button("Command1"), Qt::LeftButton);
  EXPECT_TRUE(Gone(dialog));
  // Two fewer than the 15 commands of a full registration: the settings greyed above are left out.
  EXPECT_EQ(rig.adapter.Transcript().size(), 13u);
  EXPECT_EQ(rig.adapter.Transcript().back(), "AT$D12=9");
}

TEST(Data_1, ARefusedM3CommandShowsTheBoxOnceAndCloses) {
  DialogRig rig;
  // Copies the running configuration and adds a single fault, so just the commands matching the
  // $M3 pattern are answered with an error.
  rig.adapter.Reconfigure([&] {
    sim::SimConfig config = rig.adapter.Config();
    config.faults.push_back({"AT$M3=*", sim::Fault::Action::Error});
    return config;
  }());
  QPointer<Data_1> dialog = rig.Open<Data_1>();
  ClickBox(dialog->Controls().Option("Option4", 2));
  ClickBox(dialog->Controls().Option("Option2", 1));
  QTest::mouseClick(dialog->Controls().Button("Command1"), Qt::LeftButton);

  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  // Registration stops after five of the 15 commands.
  EXPECT_EQ(rig.adapter.Transcript().size(), 5u);
  EXPECT_EQ(rig.adapter.Value("$M1"), "1");
  // After the refusal the adapter and the image disagree about $M3: the adapter still holds 0
  // while the image holds 1. $M2 stays 0 in the image even though Option2 was clicked.
  EXPECT_EQ(rig.adapter.Value("$M3"), "0");
  EXPECT_EQ(rig.session.image.Int("$M3"), 1);
  EXPECT_EQ(rig.session.image.Int("$M2"), 0);
  EXPECT_FALSE(rig.session.AdapterBusy);
  EXPECT_TRUE(Gone(dialog));
}

// This dialog has no default button, so Return in a field must neither register nor cancel. Return
// on a focused button still clicks that button, which the last part shows with Command2.
TEST(Data_1, EnterInAFieldDoesNothingOnAButtonClicksItAndHelpOpensContextFive) {
  DialogRig rig;
  QPointer<Data_1> dialog = rig.Open<Data_1>();
  QtDialogControls& controls = dialog->Controls();
  auto* cancel = qobject_cast<QPushButton*>(controls.Button("Command2"));
  for (const char* key : {"Command1", "Command2"})
    EXPECT_FALSE(qobject_cast<QPushButton*>(controls.Button(key))->isDefault()) << key;
  QLineEdit* field = controls.LineEdit("Text1");
  // Also after a button had the focus for a while.
  for (QWidget* before : {static_cast<QWidget*>(field), static_cast<QWidget*>(cancel)}) {
    before->setFocus();
    field->setFocus();
    QTest::keyClicks(field, "5");
    QTest::keyClick(field, Qt::Key_Return);
    // Flushes deferred deletions so that a dialog closed by Return would really be gone and the
    // next check could notice it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
  }
  EXPECT_TRUE(rig.adapter.Transcript().empty());

  auto* action = dialog->findChild<QAction*>("HELP_DATA_1");
  ASSERT_NE(action, nullptr);
  action->trigger();
  EXPECT_EQ(rig.help.contexts, std::vector<int>{5});

  cancel->setFocus();
  QTest::keyClick(cancel, Qt::Key_Return);
  EXPECT_TRUE(Gone(dialog));
  // Still empty after the cancel, so the digits typed in both passes never reached the adapter.
  EXPECT_TRUE(rig.adapter.Transcript().empty());
}

TEST(Data_1, EveryControlStandsAtItsPlaceAndEachListIsLabelledByItsFrame) {
  DialogRig rig;
  QPointer<Data_1> dialog = rig.Open<Data_1>();
  ExpectLayout(*dialog, DataPortLayout());
  QtDialogControls& controls = dialog->Controls();
  EXPECT_EQ(controls.Widget("Text4")->accessibleName(), QStringLiteral("自己ｱﾄﾞﾚｽ"));
  EXPECT_EQ(controls.LineEdit("Text1")->maxLength(), 32);
  EXPECT_EQ(controls.LineEdit("Text2")->maxLength(), 19);
  for (const char* list : {"Combo1", "Combo2", "Combo3", "Combo4", "Combo5", "Combo6", "Combo7"}) {
    SCOPED_TRACE(list);
    QComboBox* combo = controls.ComboBox(list);
    // Asks Qt's accessibility layer which interfaces label this list. The result is a list of
    // pairs of interface and relation, and the first one's name has to equal the title of the
    // surrounding group box.
    const auto labels = QAccessible::queryAccessibleInterface(combo)->relations(QAccessible::Label);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().first->text(QAccessible::Name),
              qobject_cast<QGroupBox*>(combo->parentWidget())->title());
  }
  // The ER group: "follow the PC" (2) above "always on" (0), no index 1.
  EXPECT_LT(controls.Option("Option3", 2)->y(), controls.Option("Option3", 0)->y());
  // Indexes in a group may have gaps, and asking for an absent one throws instead of returning
  // null, so callers need not test the pointer.
  EXPECT_THROW(controls.Option("Option3", 1), std::logic_error);
  dialog->close();
}

}  // namespace
}  // namespace k58
