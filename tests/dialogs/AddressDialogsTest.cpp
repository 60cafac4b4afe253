// The speed dial and self address dialogs on screen (offscreen platform),
// against the in-memory simulated adapter: opened from the main window,
// typing, the clear buttons, the check before registering, failures part-way,
// the busy guard, help and the layout.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

#include "DialogRig.h"
#include "app/Dialogs.h"
#include "dialogs/DIAL.h"
#include "dialogs/Tan_A.h"
#include "settings/SelfAddressSettings.h"
#include "settings/SpeedDialSettings.h"
#include "shell/Main.h"

namespace k58 {
namespace {

// What sets the two dialogs apart for these tests.
struct Kind {
  const char* form;
  const char* mainButton;
  // Returns the base class, so one test body can drive either dialog. A lambda without captures
  // converts to this plain function pointer.
  SettingsDialog* (*open)(DialogRig& rig);
  std::span<const ControlSpec> (*layout)();
  const char* registerButton;
  const char* cancelButton;
  // The last name must be the button that empties both ports, because the rejected-command test
  // clicks back() and expects entries of TEL1 and TEL2 to be empty.
  std::vector<const char*> clearButtons;
  int helpContext;
};

// Control names are unique within one window only: Command3 on the main window opens this dialog,
// and Command3 in the dialog registers.
const Kind kSpeedDial = {"Tan_A",
                         "Command3",
                         [](DialogRig& rig) -> SettingsDialog* { return rig.Open<Tan_A>(); },
                         SpeedDialLayout,
                         "Command3",
                         "Command2",
                         {"Command1(1)", "Command1(2)", "Command1(0)"},
                         4};
const Kind kSelfAddress = {"DIAL",
                           "Command5",
                           [](DialogRig& rig) -> SettingsDialog* { return rig.Open<DIAL>(); },
                           SelfAddressLayout,
                           "Command3",
                           "Command2",
                           {"Command4", "Command5", "Command1"},
                           14};

// Entries on the adapter before the dialog opens, read into the image.
void Seed(DialogRig& rig) {
  // Port and position make the register number: port 1 fills &Z10 to &Z19 and port 2 fills &Z20 to
  // &Z29. For port 1 and position 3 that gives &Z13 the value 0300000013/13, the address before
  // the slash and the sub-address after it. A failed ASSERT here leaves Seed but not the test that
  // called it.
  for (int port = 1; port <= 2; ++port) {
    for (int i = 0; i < 10; ++i) {
      const std::string n = std::to_string(port * 10 + i);
      ASSERT_TRUE(rig.adapter.SetValue("&Z" + n, "03000000" + n + "/" + n));
    }
  }
  for (const char* letter : {"A", "B"}) {
    ASSERT_TRUE(rig.adapter.SetValue(std::string("$") + letter + "20", "0311112222"));
    for (int i = 0; i < 8; ++i)
      ASSERT_TRUE(rig.adapter.SetValue(std::string("#Z") + letter + std::to_string(i),
                                       "0322220" + std::to_string(i)));
    ASSERT_TRUE(rig.adapter.SetValue(std::string("#Z") + letter, "77"));
  }
  // The image is read after the values are set and before a dialog opens, so that the dialog shows
  // them. The transcript is then emptied, and later counts start from zero.
  ASSERT_TRUE(ReadSettingsImage(rig.session.link, rig.session.image));
  rig.adapter.ClearTranscript();
}

std::vector<std::string> TextFields(std::span<const ControlSpec> layout) {
  std::vector<std::string> keys;
  for (const ControlSpec& spec : layout)
    if (spec.kind == ControlKind::TextField) keys.push_back(ControlKey(spec));
  return keys;
}

std::vector<std::string> Texts(SettingsDialog& dialog, std::span<const ControlSpec> layout) {
  std::vector<std::string> texts;
  // The texts come in layout order, so two snapshots of the same dialog can be compared as whole
  // vectors.
  for (const std::string& key : TextFields(layout)) texts.push_back(dialog.Controls().Text(key));
  return texts;
}

void Type(SettingsDialog& dialog, const char* field, const char* keys) {
  QLineEdit* edit = dialog.Controls().LineEdit(field);
  // The field is emptied directly, but the new text goes in key by key, as a user's would, so the
  // field's filters act on it. An empty string just leaves the field empty.
  edit->clear();
  edit->setFocus();
  QTest::keyClicks(edit, keys);
}

void Click(SettingsDialog& dialog, const char* button) {
  QTest::mouseClick(dialog.Controls().Button(button), Qt::LeftButton);
}

// Finds a visible top-level window of the given dialog class. Visibility is checked because a
// closed dialog may still be in the list until it is deleted, and the QPointer turns null once
// that happens.
template <typename Dialog>
QPointer<Dialog> Shown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

TEST(AddressDialogs, OpenFromMainAndWhatTheyRegisterShowsOnReopening) {
  DialogRig rig;
  Main main(rig.ctx);
  RegisterDialogs(main);
  main.show();

  auto* speedDial = main.findChild<QPushButton*>("Command3");
  ASSERT_TRUE(speedDial->isEnabled());
  QTest::mouseClick(speedDial, Qt::LeftButton);
  QPointer<Tan_A> tan = Shown<Tan_A>();
  ASSERT_TRUE(tan);
  EXPECT_EQ(tan->windowTitle(), QStringLiteral("短縮ダイヤル（ＴＥＬ１・２共通）"));
  Type(*tan, "Text1(3)", "12345678");
  Type(*tan, "Text2(3)", "90");
  Type(*tan, "Text3(0)", "0451234567");
  Click(*tan, "Command3");
  EXPECT_TRUE(Gone(tan));
  EXPECT_TRUE(rig.messages.shown.empty());
  // Three fields were typed into, yet 20 lines went out: registering sends each of the ten entries
  // of both ports, changed or not.
  EXPECT_EQ(rig.adapter.Transcript().size(), 20u);
  // Address and sub-address of a row share a register, joined by a slash. Row 3 of TEL1 gives
  // 12345678/90; row 0 of TEL2 has no sub-address, so its value has no slash.
  EXPECT_EQ(rig.adapter.Value("&Z13"), "12345678/90");
  EXPECT_EQ(rig.adapter.Value("&Z20"), "0451234567");
  EXPECT_TRUE(main.isVisible());

  auto* selfAddress = main.findChild<QPushButton*>("Command5");
  ASSERT_TRUE(selfAddress->isEnabled());
  QTest::mouseClick(selfAddress, Qt::LeftButton);
  QPointer<DIAL> dial = Shown<DIAL>();
  ASSERT_TRUE(dial);
  EXPECT_EQ(dial->windowTitle(), QStringLiteral("自己アドレス（ＴＥＬ１・２共通）"));
  Type(*dial, "Text4", "0612345678");
  Type(*dial, "Text2(7)", "0398765432");
  Type(*dial, "Text6", "5");
  Click(*dial, "Command3");
  EXPECT_TRUE(Gone(dial));
  // The transcript still holds the 20 lines of the first dialog; the other 20 are one phone
  // number, eight addresses and one sub-address for each port.
  EXPECT_EQ(rig.adapter.Transcript().size(), 40u);
  EXPECT_EQ(rig.adapter.Value("$B20"), "0612345678");
  EXPECT_EQ(rig.adapter.Value("#ZA7"), "0398765432");
  EXPECT_EQ(rig.adapter.Value("#ZB"), "5");

  QTest::mouseClick(speedDial, Qt::LeftButton);
  tan = Shown<Tan_A>();
  ASSERT_TRUE(tan);
  EXPECT_EQ(tan->Controls().Text("Text1(3)"), "12345678");
  EXPECT_EQ(tan->Controls().Text("Text2(3)"), "90");
  EXPECT_EQ(tan->Controls().Text("Text3(0)"), "0451234567");
  tan->close();
  QTest::mouseClick(selfAddress, Qt::LeftButton);
  dial = Shown<DIAL>();
  ASSERT_TRUE(dial);
  EXPECT_EQ(dial->Controls().Text("Text4"), "0612345678");
  EXPECT_EQ(dial->Controls().Text("Text2(7)"), "0398765432");
  EXPECT_EQ(dial->Controls().Text("Text6"), "5");
  dial->close();
}

TEST(Tan_A, AnEntryWithSubAddressButNoAddressIsRefusedTel1First) {
  DialogRig rig;
  Seed(rig);
  const SettingsImage before = rig.session.image;
  QPointer<Tan_A> dialog = rig.Open<Tan_A>();
  // The TEL2 row is spoiled before the TEL1 row, so a refusal that names TEL1 first follows the
  // order of the check and not that of typing.
  Type(*dialog, "Text3(5)", "");
  Type(*dialog, "Text4(5)", "34");
  Type(*dialog, "Text1(7)", "");
  Type(*dialog, "Text2(7)", "1");

  struct Step {
    const char* fix;  // the field typed into after the refusal
    const char* focus;
  };
  // The first pass meets the refusal at TEL1 row 7 and repairs it, which lets the second pass
  // reach TEL2 row 5.
  for (const Step step : {Step{"Text1(7)", "Text1(7)"}, Step{"Text3(5)", "Text3(5)"}}) {
    rig.messages.shown.clear();
    Click(*dialog, "Command3");
    EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::InputError});
    EXPECT_EQ(QApplication::focusWidget(), dialog->Controls().Widget(step.focus));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Controls().Button("Command3")->isEnabled());
    EXPECT_TRUE(rig.adapter.Transcript().empty());
    // A refused check must leave the image alone as well as the adapter, or cancelling afterwards
    // would not bring the old entry back.
    EXPECT_EQ(rig.session.image.Address("&Z25"), before.Address("&Z25"));
    EXPECT_EQ(dialog->Controls().Text("Text4(5)"), "34");
    Type(*dialog, step.fix, "5");
  }

  rig.messages.shown.clear();
  Click(*dialog, "Command3");
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_TRUE(Gone(dialog));
  EXPECT_EQ(rig.adapter.Value("&Z17"), "5/1");
  EXPECT_EQ(rig.adapter.Value("&Z25"), "5/34");
}

TEST(AddressDialogs, ARejectedCommandLeavesEarlierEntriesSentAndLaterOnesOld) {
  struct Case {
    const Kind& kind;
    const char* fault;
    // Counts the rejected line too. &Z10 to &Z25 makes 16; for the self addresses, the ten of TEL1
    // are followed by $B20, #ZB0, #ZB1 and #ZB2, which makes 14.
    std::size_t sent;
    std::vector<const char*> sentAndStored;  // emptied on the adapter and in the image
    const char* failed;                      // emptied in the image only
    std::vector<const char*> untouched;      // old in both
  };
  const Case cases[] = {
      {kSpeedDial, "AT&Z25=*", 16, {"&Z10", "&Z19", "&Z20", "&Z24"}, "&Z25", {"&Z26", "&Z29"}},
      {kSelfAddress,
       "AT#ZB2*",
       14,
       {"$A20", "#ZA0", "#ZA7", "#ZA", "$B20", "#ZB0", "#ZB1"},
       "#ZB2",
       {"#ZB3", "#ZB7", "#ZB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.form);
    DialogRig rig;
    Seed(rig);
    // The fault is added to a copy of the current configuration, so the adapter's other settings
    // stay as they are.
    rig.adapter.Reconfigure([&] {
      sim::SimConfig config = rig.adapter.Config();
      config.faults.push_back({c.fault, sim::Fault::Action::Error});
      return config;
    }());
    const SettingsImage before = rig.session.image;
    QPointer<SettingsDialog> dialog = c.kind.open(rig);
    // Emptying the whole dialog makes each register differ from its seeded value, so sent and
    // unsent entries can be told apart.
    Click(*dialog, c.kind.clearButtons.back());
    Click(*dialog, c.kind.registerButton);

    EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
    EXPECT_EQ(rig.adapter.Transcript().size(), c.sent);
    EXPECT_FALSE(rig.session.AdapterBusy);
    EXPECT_TRUE(Gone(dialog));
    const SettingsImage& image = rig.session.image;
    // Speed dial entries are an address with a sub-address, while other registers hold plain text,
    // so the kind decides how the image is read.
    auto empty = [&](const char* reg) {
      return image.KindOf(reg) == EntryKind::Address ? image.Address(reg) == AddressValue{}
                                                     : image.Text(reg).empty();
    };
    auto old = [&](const char* reg) {
      return image.KindOf(reg) == EntryKind::Address ? image.Address(reg) == before.Address(reg)
                                                     : image.Text(reg) == before.Text(reg);
    };
    for (const char* reg : c.sentAndStored) {
      EXPECT_EQ(rig.adapter.Value(reg), "") << reg;
      EXPECT_TRUE(empty(reg)) << reg;
    }
    // The image takes an entry before the adapter has accepted it, so for the rejected register
    // the two disagree: old on the adapter, empty in the image.
    EXPECT_NE(rig.adapter.Value(c.failed), "");
    EXPECT_TRUE(empty(c.failed));
    for (const char* reg : c.untouched) {
      EXPECT_NE(rig.adapter.Value(reg), "") << reg;
      EXPECT_TRUE(old(reg)) << reg;
    }
  }
}

TEST(AddressDialogs, EveryFieldDropsWhatIsNoDigitAtOnceAndKeepsItsLength) {
  for (const Kind* kind : {&kSpeedDial, &kSelfAddress}) {
    SCOPED_TRACE(kind->form);
    DialogRig rig;
    QPointer<SettingsDialog> dialog = kind->open(rig);
    for (const std::string& key : TextFields(kind->layout())) {
      SCOPED_TRACE(key);
      QLineEdit* field = dialog->Controls().LineEdit(key);
      field->clear();
      field->setFocus();
      // The letter is gone at once. The leading zero stays, as these are strings of digits and not
      // numbers.
      QTest::keyClicks(field, "0a");
      EXPECT_EQ(field->text(), "0");
      QTest::keyClicks(field, "3-1");
      EXPECT_EQ(field->text(), "031");
      // Dropping the hyphen must not throw the cursor back, or the next digit would land in the
      // wrong place.
      EXPECT_EQ(field->cursorPosition(), 3);
      // Forty more digits after the three already there exceed either limit, so the length shows
      // where the field stops.
      QTest::keyClicks(field, QString(40, '9'));
      // Sub-address fields (the narrow ones) take 19 digits, the others 32.
      EXPECT_EQ(field->text().size(), field->width() == 121 ? 19 : 32);
    }
    dialog->close();
  }
}

TEST(AddressDialogs, CancelAfterAClearButtonChangesNothing) {
  for (const Kind* kind : {&kSpeedDial, &kSelfAddress}) {
    for (const char* clear : kind->clearButtons) {
      SCOPED_TRACE(std::string(kind->form) + " " + clear);
      DialogRig rig;
      // With empty entries a clear button would change nothing, and the check that the texts
      // differ could not pass.
      Seed(rig);
      QPointer<SettingsDialog> dialog = kind->open(rig);
      const std::vector<std::string> shown = Texts(*dialog, kind->layout());
      Click(*dialog, clear);
      EXPECT_NE(Texts(*dialog, kind->layout()), shown);
      Click(*dialog, kind->cancelButton);

      EXPECT_TRUE(Gone(dialog));
      EXPECT_TRUE(rig.adapter.Transcript().empty());
      // A newly opened dialog is filled from the image, so the same texts as before show that
      // clearing never reached it.
      dialog = kind->open(rig);
      EXPECT_EQ(Texts(*dialog, kind->layout()), shown);
      dialog->close();
    }
  }
}

TEST(AddressDialogs, WhileRegisteringEveryButtonIsGreyedAndClosingIsRefused) {
  for (const Kind* kind : {&kSpeedDial, &kSelfAddress}) {
    SCOPED_TRACE(kind->form);
    DialogRig rig;
    Seed(rig);
    QPointer<SettingsDialog> dialog = kind->open(rig);
    std::vector<const char*> buttons = kind->clearButtons;
    buttons.insert(buttons.end(), {kind->registerButton, kind->cancelButton});
    bool refused = false;
    std::vector<const char*> usable;
    // Before the third command; the read-out counted passes too.
    const int third = rig.events.Calls() + 3;
    // The hook runs inside Click, while the registration is under way. It notes what it finds in
    // locals that outlive the click, and the checks follow once the click has returned.
    rig.events.hook = [&](int pass) {
      if (pass != third) return;
      for (const char* button : buttons)
        if (dialog->Controls().Button(button)->isEnabled()) usable.push_back(button);
      // close() returns false when the dialog refuses. The dialog must also still be visible, and
      // the session still marked as busy.
      refused = !dialog->close() && dialog->isVisible() && rig.session.AdapterBusy;
    };
    Click(*dialog, kind->registerButton);

    EXPECT_TRUE(refused);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(usable.empty()) << usable.front();
    // The full count shows that the attempt to close did not cut the registration short; the
    // dialog then goes away by itself.
    EXPECT_EQ(rig.adapter.Transcript().size(), 20u);
    EXPECT_FALSE(rig.session.AdapterBusy);
    EXPECT_TRUE(Gone(dialog));
  }
}

TEST(AddressDialogs, LayoutNamesNoDefaultButtonAndHelp) {
  struct Name {
    const char* key;
    const char* name;
  };
  struct Case {
    const Kind& kind;
    std::vector<Name> names;
  };
  const Case cases[] = {
      {kSpeedDial,
       {{"Text1(3)", "ＴＥＬ１ ３ アドレス"},
        {"Text2(3)", "ＴＥＬ１ ３ サブアドレス"},
        {"Text3(9)", "ＴＥＬ２ ９ アドレス"},
        {"Text4(0)", "ＴＥＬ２ ０ サブアドレス"},
        {"Command1(0)", "全クリア"}}},
      {kSelfAddress,
       {{"Text1", "ＴＥＬ１ 発信電話番号"},
        {"Text2(3)", "ＴＥＬ１ 自己ｱﾄﾞﾚｽ ３"},
        {"Text3", "ＴＥＬ１ 自己ｻﾌﾞｱﾄﾞﾚｽ"},
        {"Text4", "ＴＥＬ２ 発信電話番号"},
        {"Text5(3)", "ＴＥＬ２ 自己ｱﾄﾞﾚｽ ３"},
        {"Text6", "ＴＥＬ２ 自己ｻﾌﾞｱﾄﾞﾚｽ"},
        {"Command5", "クリア"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.form);
    DialogRig rig;
    QPointer<SettingsDialog> dialog = c.kind.open(rig);
    EXPECT_EQ(dialog->objectName(), c.kind.form);
    ExpectLayout(*dialog, c.kind.layout());
    for (const Name& n : c.names)
      EXPECT_EQ(dialog->Controls().Widget(n.key)->accessibleName(), QString::fromUtf8(n.name));
    // Enter in a dialog presses its default button, so a default one here could register or cancel
    // in the middle of typing.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();

    auto* help = dialog->findChild<QAction*>("HELP_TAN");
    ASSERT_NE(help, nullptr);
    help->trigger();
    EXPECT_EQ(rig.help.contexts, std::vector<int>{c.kind.helpContext});

    // Enter in a field neither registers nor cancels.
    QLineEdit* field = dialog->Controls().LineEdit(c.names.front().key);
    field->setFocus();
    // The flag alone does not prove what the key does, so Enter is also pressed for real: the
    // dialog must stay open and nothing be sent.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(rig.adapter.Transcript().empty());
    dialog->close();
  }
}

}  // namespace
}  // namespace k58
