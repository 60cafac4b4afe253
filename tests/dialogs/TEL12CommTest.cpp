// The TEL1/2 common settings dialog on screen (offscreen platform): opened
// from the main window, the forwarding table's input check, registering,
// failing, cancelling with Enter, and every control at its place.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "DialogRig.h"
#include "app/Dialogs.h"
#include "dialogs/TEL12Comm.h"
#include "settings/TelCommonSettings.h"
#include "shell/Main.h"

namespace k58 {
namespace {

// Looks among the visible top-level windows, so a dialog that was closed but still waits for its
// deletion is passed over. The QPointer turns null once the dialog is deleted, which is what Gone
// checks.
QPointer<TEL12Comm> Shown() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<TEL12Comm*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

// Replaces the field's content by single key strokes, because the selected text is overwritten by
// the first key. Unlike setText, key strokes pass through the field's validator and length limit
// as a user's typing would.
void Type(QtDialogControls& controls, std::string_view field, const char* text) {
  QLineEdit* edit = controls.LineEdit(field);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Goes the whole way round: the main window's button opens the dialog, Command2 registers, and a
// second opening must show what the first one stored.
TEST(TEL12Comm, OpensFromMainAndWhatItRegistersShowsOnReopening) {
  DialogRig rig;
  Main main(rig.ctx);
  RegisterDialogs(main);
  main.show();
  auto* button = main.findChild<QPushButton*>("Command9");
  ASSERT_TRUE(button->isEnabled());
  EXPECT_EQ(button->text(), QStringLiteral("ＴＥＬ１・２ポート共通設定"));
  QTest::mouseClick(button, Qt::LeftButton);
  QPointer<TEL12Comm> dialog = Shown();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ＴＥＬ１・２ポート共通設定"));

  QtDialogControls& controls = dialog->Controls();
  ClickBox(controls.Option("Option1", 1));
  ClickBox(controls.Option("Option7", 2));
  QComboBox* timer = controls.ComboBox("Combo1");
  timer->setFocus();
  QTest::keyClick(timer, Qt::Key_Down);  // factory 4 s: one down is 5 s
  controls.ComboBox("Combo2")->setCurrentIndex(2);
  // The leading blank and the hyphens do not reach the adapter: it ends up with 0399990000, and
  // the reopened field shows the same.
  Type(controls, "Text2", " 03-9999-0000");
  Type(controls, "Text3(2)", "0311");
  Type(controls, "Text4(2)", "55");
  QTest::mouseClick(controls.Button("Command2"), Qt::LeftButton);

  EXPECT_TRUE(Gone(dialog));
  EXPECT_TRUE(rig.messages.shown.empty());
  // Seven controls were changed but twenty commands go out, so untouched settings are sent as
  // well.
  EXPECT_EQ(rig.adapter.Transcript().size(), 20u);
  EXPECT_EQ(rig.adapter.Value("$D2"), "1");
  EXPECT_EQ(rig.adapter.Value("$D8"), "5");
  EXPECT_EQ(rig.adapter.Value("$D11"), "0399990000");
  // An address and its sub-address travel as one value joined by a slash: row 2 with 0311 and 55
  // becomes 0311/55.
  EXPECT_EQ(rig.adapter.Value("$Z2"), "0311/55");
  EXPECT_EQ(rig.adapter.Value("$Z5"), "2");
  EXPECT_TRUE(main.isVisible());

  // The first dialog has been deleted by now, so the values checked below cannot be left over in
  // its widgets.
  QTest::mouseClick(button, Qt::LeftButton);
  dialog = Shown();
  ASSERT_TRUE(dialog);
  QtDialogControls& again = dialog->Controls();
  EXPECT_TRUE(again.Option("Option1", 1)->isChecked());
  EXPECT_TRUE(again.Option("Option7", 2)->isChecked());
  EXPECT_EQ(again.ComboBox("Combo1")->currentText(), QStringLiteral("5"));
  EXPECT_EQ(again.ComboBox("Combo2")->currentIndex(), 2);
  EXPECT_EQ(again.Text("Text2"), "0399990000");
  EXPECT_EQ(again.Text("Text4(2)"), "55");
  dialog->close();
}

// Rows 0 and 1 both start with a sub-address but no address. Each press of Command2 reports one
// row and moves the focus to its missing address; the third press finds both filled in and
// registers.
TEST(TEL12Comm, ASubAddressWithoutAddressIsRefusedRowByRowAndNothingIsSent) {
  DialogRig rig;
  // A copy from before the dialog opens, to show later that the refused attempt did not store the
  // Option5 choice in the session's image.
  const SettingsImage before = rig.session.image;
  QPointer<TEL12Comm> dialog = rig.Open<TEL12Comm>();
  QtDialogControls& controls = dialog->Controls();
  Type(controls, "Text4(0)", "11");
  Type(controls, "Text4(1)", "22");
  ClickBox(controls.Option("Option5", 1));

  QTest::mouseClick(controls.Button("Command2"), Qt::LeftButton);
  // One box although two rows are wrong: the check stops at the first bad row.
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::InputError});
  EXPECT_TRUE(controls.LineEdit("Text3(0)")->hasFocus());
  EXPECT_TRUE(rig.adapter.Transcript().empty());
  EXPECT_EQ(rig.session.image.Int("$D7"), before.Int("$D7"));
  EXPECT_FALSE(rig.session.AdapterBusy);
  EXPECT_TRUE(controls.Button("Command2")->isEnabled());
  // Gone runs pending deletions first, so false means the dialog is really staying open and not
  // just waiting to be deleted.
  EXPECT_FALSE(Gone(dialog));
  EXPECT_TRUE(dialog->isVisible());

  Type(controls, "Text3(0)", "0311112222");
  QTest::mouseClick(controls.Button("Command2"), Qt::LeftButton);
  // The recorded boxes add up over the test, so 2 means one new box for row 1. The same 2 after
  // the third press means no further box.
  EXPECT_EQ(rig.messages.Standard().size(), 2u);
  EXPECT_TRUE(controls.LineEdit("Text3(1)")->hasFocus());
  EXPECT_TRUE(rig.adapter.Transcript().empty());
  ASSERT_FALSE(Gone(dialog));

  Type(controls, "Text3(1)", "0422223333");
  QTest::mouseClick(controls.Button("Command2"), Qt::LeftButton);
  EXPECT_EQ(rig.messages.Standard().size(), 2u);
  EXPECT_EQ(rig.adapter.Value("$Z0"), "0311112222/11");
  EXPECT_EQ(rig.adapter.Value("$Z1"), "0422223333/22");
  EXPECT_EQ(rig.adapter.Value("$D7"), "1");
  EXPECT_TRUE(Gone(dialog));
}

TEST(TEL12Comm, AFailedCommandShowsTheBoxOnceClosesAndKeepsLaterEntries) {
  DialogRig rig;
  // The fault is added once the rig has connected and read the image, so only the dialog's own
  // commands can meet it. The star lets it match whatever number is typed into the field.
  rig.adapter.Reconfigure([&] {
    sim::SimConfig config = rig.adapter.Config();
    config.faults.push_back({"AT$Y1=*", sim::Fault::Action::Error});
    return config;
  }());
  const SettingsImage before = rig.session.image;
  QPointer<TEL12Comm> dialog = rig.Open<TEL12Comm>();
  QtDialogControls& controls = dialog->Controls();
  Type(controls, "Text5(0)", "0120111222");
  Type(controls, "Text5(1)", "0120333444");
  ClickBox(controls.Option("Option9", 1));
  QTest::mouseClick(controls.Button("Command2"), Qt::LeftButton);

  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  // Half of the twenty commands a full registration sends: nothing follows the failure.
  EXPECT_EQ(rig.adapter.Transcript().size(), 10u);
  EXPECT_EQ(rig.adapter.Value("$Y0"), "0120111222");
  EXPECT_EQ(rig.session.image.Text("$Y1"), "0120333444");  // stored, then refused
  // The image is updated step by step along with the commands, not in one go. $D65 would have come
  // after the failed command, so it keeps its old value.
  EXPECT_EQ(rig.session.image.Int("$D65"), before.Int("$D65"));
  EXPECT_FALSE(rig.session.AdapterBusy);
  EXPECT_TRUE(Gone(dialog));
}

// With version 1.00 the frame and both its options are disabled and neither option is checked.
// Registering then sends 19 commands, one fewer than the 20 sent with the rig's default version
// 1.60.
TEST(TEL12Comm, BeforeFirmware11TheOffHookAlarmIsGreyedAndNotSent) {
  DialogRig rig("1.00");
  QPointer<TEL12Comm> dialog = rig.Open<TEL12Comm>();
  QtDialogControls& controls = dialog->Controls();
  EXPECT_FALSE(controls.Widget("Frame14")->isEnabled());
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(controls.Option("Option10", i)->isEnabled());
    EXPECT_FALSE(controls.Option("Option10", i)->isChecked());
  }
  QTest::mouseClick(controls.Button("Command2"), Qt::LeftButton);
  EXPECT_TRUE(Gone(dialog));
  // Stops the test on a wrong count, since calling back() on an empty transcript would be
  // undefined.
  ASSERT_EQ(rig.adapter.Transcript().size(), 19u);
  EXPECT_EQ(rig.adapter.Transcript().back(), "AT$D65=0");
}

TEST(TEL12Comm, EnterOnAnOptionCancelsAndHelpOpensContextThirteen) {
  DialogRig rig;
  QPointer<TEL12Comm> dialog = rig.Open<TEL12Comm>();
  auto* action = dialog->findChild<QAction*>("HELP_TEL12COMM");
  ASSERT_NE(action, nullptr);
  action->trigger();
  EXPECT_EQ(rig.help.contexts, std::vector<int>{13});
  QRadioButton* option = dialog->Controls().Option("Option3", 0);
  // Leaves an unregistered change in the dialog, so the empty transcript at the end shows that it
  // was dropped.
  ClickBox(option);
  option->setFocus();
  // A radio button does not handle Return itself, so the key goes to the dialog, which presses its
  // default button. The layout test below checks that this is Command1.
  QTest::keyClick(option, Qt::Key_Return);
  EXPECT_TRUE(Gone(dialog));
  EXPECT_TRUE(rig.adapter.Transcript().empty());
}

TEST(TEL12Comm, EveryControlStandsAtItsPlaceWithItsNamesAndLimits) {
  DialogRig rig;
  QPointer<TEL12Comm> dialog = rig.Open<TEL12Comm>();
  QtDialogControls& controls = dialog->Controls();
  ExpectLayout(*dialog, TelCommonLayout());
  EXPECT_TRUE(qobject_cast<QPushButton*>(controls.Button("Command1"))->isDefault());
  EXPECT_EQ(controls.Widget("Text4(1)")->accessibleName(),
            QStringLiteral("ﾀﾞｲﾔﾙｲﾝ1/i・ﾅﾝﾊﾞｰ1用 転送元ｻﾌﾞｱﾄﾞﾚｽ"));
  EXPECT_EQ(controls.Widget("Text2")->accessibleName(), QStringLiteral("契約者回線番号"));
  // Controls of an array are looked up by name and index, but both carry the bare name as their
  // object name.
  for (const char* key : {"Frame10(0)", "Frame10(1)"})
    EXPECT_EQ(controls.Widget(key)->objectName(), QStringLiteral("Frame10"));

  const std::pair<const char*, int> limits[] = {
      {"Text2", 20}, {"Text3(0)", 32}, {"Text4(1)", 19}, {"Text5(2)", 32}};
  for (const auto& [key, max] : limits) EXPECT_EQ(controls.LineEdit(key)->maxLength(), max) << key;

  QStringList announcements;
  QComboBox* combo2 = controls.ComboBox("Combo2");
  for (int i = 0; i < combo2->count(); ++i) announcements << combo2->itemText(i);
  EXPECT_EQ(announcements,
            (QStringList{QStringLiteral("転送ﾄｰｷなし、転送元ﾄｰｷなし、ﾕｰｻﾞ情報なし"),
                         QStringLiteral("転送ﾄｰｷあり、転送元ﾄｰｷなし、ﾕｰｻﾞ情報なし"),
                         QStringLiteral("転送ﾄｰｷなし、転送元ﾄｰｷあり、ﾕｰｻﾞ情報あり"),
                         QStringLiteral("転送ﾄｰｷあり、転送元ﾄｰｷあり、ﾕｰｻﾞ情報あり"),
                         QStringLiteral("転送ﾄｰｷなし、転送元ﾄｰｷなし、ﾕｰｻﾞ情報あり")}));
  // Each range is written as the first and last entry with a blank between, the form in which the
  // loop puts the list's texts together.
  const std::pair<const char*, const char*> ranges[] = {{"Combo1", "2 9"}, {"Combo3", "2 15"}};
  for (const auto& [key, range] : ranges) {
    QComboBox* list = controls.ComboBox(key);
    EXPECT_FALSE(list->isEditable()) << key;
    EXPECT_EQ(list->itemText(0) + ' ' + list->itemText(list->count() - 1), QLatin1String(range));
    // The lists start at 2, so a list without gaps has one entry fewer than its last number: 2 to
    // 9 gives 8 entries, 2 to 15 gives 14.
    EXPECT_EQ(list->count(), list->itemText(list->count() - 1).toInt() - 1) << key;
  }
  EXPECT_FALSE(combo2->isEditable());

  QLineEdit* field = controls.LineEdit("Text5(1)");
  field->clear();
  field->setFocus();
  // Typed key by key, so the hyphen and the letter are refused one at a time while the digits
  // around them stay.
  QTest::keyClicks(field, "03-12a3");
  EXPECT_EQ(field->text(), "03123");
  dialog->close();
}

}  // namespace
}  // namespace k58
