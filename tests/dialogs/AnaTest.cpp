// The TEL port dialogs on screen (offscreen platform): what Load shows, the
// rules on real clicks, registering, cancelling, help and the layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <vector>

#include "TelPortCases.h"
#include "dialogs/Ana.h"
#include "image/Session.h"
#include "settings/TelPortLayout.h"
#include "settings/TelPortSettings.h"
#include "shell/Fonts.h"
#include "support/HookEventPump.h"
#include "support/ScriptedDevice.h"
#include "support/TempBackups.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

// Drives the TEL port dialog with real clicks and keys and checks both its widgets and the lines
// the adapter receives. Program holds one run: a test fills the session's image, then Open shows
// the dialog. A click on Command1 returns only after the write has ended, so a test that wants to
// act in the middle does so from the pump's hook. The dialog is deleted later than it closes,
// which is why Gone flushes that deletion before looking.
struct RecordedMessages : Messages {
  std::vector<StandardBox> shown;
  void Show(StandardBox box, int) override { shown.push_back(box); }
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::Cancel; }
  void Inform(const std::string&, const std::string&) override {}
};

struct RecordedHelp : HelpViewer {
  std::vector<int> contexts;
  void ShowContext(int context) override { contexts.push_back(context); }
  void Quit() override {}
};

// A program run: the adapter on an in-memory line that echoes and answers OK
// (ERROR to one line), the boxes and help recorded.
struct Program {
  // The declaration order counts: device is built from clock, session from device, clock and pump,
  // and ctx from the members above it.
  VirtualClock clock;
  ScriptedDevice device{clock};
  HookEventPump pump;
  Session session{device, clock, pump};
  RecordedMessages messages;
  RecordedHelp help;
  TempBackups kept;
  AppContext ctx{session, messages, help, kept.backups};
  // Compared with the whole line at the time of each answer, so a test may set it after
  // construction.
  std::string failOn;

  Program() {
    device.Open("/dev/scripted");
    session.link.EchoOn = true;
    session.link.VerboseCodes = true;
    // The echo comes first because the link is told EchoOn: AT$A1=1 is answered with itself, a
    // carriage return, then the OK block. The lambda holds this, so a Program must stay where it
    // was built.
    device.responder = [this](const std::string& line) {
      return line + "\r" + (line == failOn ? "\r\nERROR\r\n" : "\r\nOK\r\n");
    };
  }

  // The dialog works on ctx, so a test closes it before its Program goes out of scope.
  QPointer<Ana> Open(int port) {
    auto* dialog = new Ana(ctx, nullptr, port);
    dialog->OpenAtParent();
    return dialog;
  }
};

QRadioButton* OptionOf(Ana& dialog, std::string_view group, int index) {
  return dialog.Controls().Option(group, index);
}

// On the indicator: an option reacts only to clicks on its indicator and text.
void Click(QAbstractButton* button) {
  // Six pixels in at half height: a button 20 high is hit at (6, 10), which is inside a push
  // button too.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Lets the closed dialog's deferred deletion run.
bool Gone(const QPointer<Ana>& dialog) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return dialog.isNull();
}

// Lets the shared case table be played on real widgets: PlayAndCheck asks and clicks through this
// interface. It keeps only a reference, so the dialog must outlive it.
class ScreenProbe : public TelPortProbe {
 public:
  explicit ScreenProbe(Ana& dialog) : dialog_(dialog) {}
  std::optional<int> Selected(std::string_view group) override {
    return dialog_.Controls().Selected(group);
  }
  // A group counts as greyed only when all its buttons agree.
  bool Greyed(std::string_view control) override {
    const TelPortRow* row = TelPortRowOf(control);
    // A name without a row is a single control, so its own enabled state decides.
    if (!row) return !dialog_.Controls().Widget(control)->isEnabled();
    int greyed = 0;
    for (int i = 0; i < row->options; ++i) greyed += !OptionOf(dialog_, control, i)->isEnabled();
    // With three options, 0 or 3 disabled is an answer; 1 or 2 fails the test and counts as not
    // greyed.
    EXPECT_TRUE(greyed == 0 || greyed == row->options) << control << " buttons disagree";
    return greyed == row->options;
  }
  std::string Label2Text() override {
    return qobject_cast<QLabel*>(dialog_.Controls().Widget("Label2"))->text().toStdString();
  }
  void Click(std::string_view group, int index) override {
    // Qualified because the member of the same name hides the free function.
    k58::Click(OptionOf(dialog_, group, index));
  }

 private:
  Ana& dialog_;
};

class AnaLoadTest : public testing::TestWithParam<TelPortCase> {};

TEST_P(AnaLoadTest, ShowsWhatTheFirmwareAndTheRulesAllow) {
  const TelPortCase& c = GetParam();
  Program program;
  program.session.image = TelPortCaseImage(c.port, c.rom, c.entries);
  QPointer<Ana> dialog = program.Open(c.port);
  ScreenProbe probe(*dialog);
  PlayAndCheck(c, probe);
  dialog->close();
  // Opening, playing the case and closing must leave the line untouched.
  EXPECT_TRUE(program.device.Lines().empty());
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AnaLoadTest, testing::ValuesIn(TelPortCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ana, RegisterSendsTheChoicesClosesAndTheNextOpeningShowsThem) {
  Program program;
  program.session.image = TelPortCaseImage(2, 1.60f, "");
  QPointer<Ana> dialog = program.Open(2);
  Click(OptionOf(*dialog, "Option9", 2));
  Click(OptionOf(*dialog, "Option2", 1));
  Click(OptionOf(*dialog, "Option18", 0));

  Click(dialog->Controls().Button("Command1"));

  EXPECT_TRUE(Gone(dialog));
  EXPECT_TRUE(program.messages.shown.empty());
  EXPECT_FALSE(program.session.AdapterBusy);
  const std::vector<std::string>& sent = program.device.Lines();
  ASSERT_EQ(sent.size(), 19u);
  // First, tenth and last of the 19 lines. Option9's index 2 goes out as AT$B1=2; port 2 is a B in
  // the $ lines and a 2 in the \T line.
  EXPECT_EQ(sent[0], "AT$B1=2");
  EXPECT_EQ(sent[9], "AT\\T2/1*0");
  EXPECT_EQ(sent[18], "AT$B30=0");

  // The scripted adapter only ever answers OK, so these choices can come only from what
  // registering left in the session.
  QPointer<Ana> again = program.Open(2);
  EXPECT_EQ(again->Controls().Selected("Option9"), 2);
  EXPECT_EQ(again->Controls().Selected("Option2"), 1);
  EXPECT_EQ(again->Controls().Selected("Option18"), 0);
  again->close();
}

// One failure at the first line and one at the tenth of 19. The count includes the failed line,
// and with it also being the last one, neither a repeat nor a later row can have gone out.
TEST(Ana, FailedCommandShowsTheErrorBoxAndClosesWithLaterRowsUnsent) {
  struct Case {
    const char* failOn;
    std::size_t sent;
  };
  for (const Case c : {Case{"AT$A1=1", 1}, Case{"AT\\T1/1*1", 10}}) {
    SCOPED_TRACE(c.failOn);
    Program program;
    program.session.image = TelPortCaseImage(1, 1.60f, "");
    program.failOn = c.failOn;
    QPointer<Ana> dialog = program.Open(1);

    Click(dialog->Controls().Button("Command1"));

    EXPECT_EQ(program.messages.shown, std::vector<StandardBox>{StandardBox::AtCommandError});
    EXPECT_EQ(program.device.Lines().size(), c.sent);
    EXPECT_EQ(program.device.Lines().back(), c.failOn);
    EXPECT_FALSE(program.session.AdapterBusy);
    EXPECT_TRUE(Gone(dialog));
  }
}

TEST(Ana, DuringTheWriteCloseIsRefusedAndAClickCountsOnlyForRowsNotYetSent) {
  Program program;
  program.session.image = TelPortCaseImage(1, 1.60f, "");
  QPointer<Ana> dialog = program.Open(1);
  // Both start false, so a write that never reached pass 5 would fail the test.
  bool refused = false, buttonsDisabled = false;
  // Pass 5 runs before row 5 is written: rows 1 to 4 are sent, row 5 read.
  program.pump.hook = [&](int pass) {
    if (pass != 5) return;
    // close() returns false when the dialog rejects the close event.
    refused = !dialog->close() && dialog->isVisible();
    buttonsDisabled = !dialog->Controls().Button("Command1")->isEnabled() &&
                      !dialog->Controls().Button("Command2")->isEnabled() &&
                      program.session.AdapterBusy;
    Click(OptionOf(*dialog, "Option19", 0));  // row 3: sent already
    Click(OptionOf(*dialog, "Option5", 1));   // row 5: read already
    Click(OptionOf(*dialog, "Option1", 0));   // row 9: still to come
  };

  Click(dialog->Controls().Button("Command1"));

  EXPECT_TRUE(refused);
  EXPECT_TRUE(buttonsDisabled);
  const std::vector<std::string>& sent = program.device.Lines();
  ASSERT_EQ(sent.size(), 19u);
  // Row n is sent[n - 1]. Rows 3 and 5 keep their earlier values despite the clicks; row 9 follows
  // its click.
  EXPECT_EQ(sent[2], "AT$A8=1");
  EXPECT_EQ(sent[4], "AT$A10=0");
  EXPECT_EQ(sent[8], "AT\\T1/2*0");
  EXPECT_TRUE(Gone(dialog));
}

TEST(Ana, CancelAndEnterCloseWithoutSending) {
  for (bool byEnter : {false, true}) {
    SCOPED_TRACE(byEnter ? "Enter on an option" : "ｷｬﾝｾﾙ");
    Program program;
    program.session.image = TelPortCaseImage(1, 1.60f, "");
    const SettingsImage before = program.session.image;
    QPointer<Ana> dialog = program.Open(1);
    QRadioButton* option = OptionOf(*dialog, "Option9", 0);
    // Changes a choice first, so that there is something for the cancel to discard.
    Click(option);
    if (byEnter) {
      dialog->activateWindow();
      option->setFocus();
      // A radio button leaves Return to the dialog, which presses its default button, Command2.
      QTest::keyClick(option, Qt::Key_Return);
    } else {
      Click(dialog->Controls().Button("Command2"));
    }
    EXPECT_TRUE(Gone(dialog));
    EXPECT_TRUE(program.device.Lines().empty());
    EXPECT_EQ(program.session.image.Int("$A1"), before.Int("$A1"));
  }
}

TEST(Ana, TheStoredMessageNumberIsReadableToAScreenReader) {
  Program program;
  program.session.image = TelPortCaseImage(1, 1.60f, "");
  // Set before Open, so that the number is there when the dialog loads.
  program.session.image.Text("$A20") = "0312345678";
  QPointer<Ana> dialog = program.Open(1);
  QWidget* label = dialog->Controls().Widget("Label2");
  EXPECT_EQ(label->accessibleName(), QStringLiteral("ﾒｯｾｰｼﾞあり情報通知 電話番号（Ｌﾓｰﾄﾞ関連）"));
  EXPECT_EQ(label->accessibleDescription(), QStringLiteral("0312345678"));
  dialog->close();
}

TEST(Ana, BothFormsOpenHelpAtContextThree) {
  for (int port : {1, 2}) {
    Program program;
    QPointer<Ana> dialog = program.Open(port);
    const QString item = port == 1 ? "HELP_ANA_A" : "HELP_ANA_B";
    auto* action = dialog->findChild<QAction*>(item);
    ASSERT_NE(action, nullptr) << item.toStdString();
    EXPECT_EQ(action->text(), QStringLiteral("ヘルプ(&H)"));
    // Fires the action as choosing it would, without opening the menu.
    action->trigger();
    EXPECT_EQ(program.help.contexts, std::vector<int>{3});
    dialog->close();
  }
}

// Walks the layout table and compares each entry with the widget built from it, so a control that
// is moved, renamed or clipped fails under its own name and index.
TEST(Ana, EveryControlStandsWholeAtItsPlaceWithItsNames) {
  Program program;
  QPointer<Ana> dialog = program.Open(1);
  EXPECT_EQ(dialog->objectName(), "Ana_A");
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ＴＥＬ１ポート設定"));
  QtDialogControls& controls = dialog->Controls();
  for (const ControlSpec& spec : TelPortLayout()) {
    const std::string name(spec.name);
    SCOPED_TRACE(name + "(" + std::to_string(spec.index) + ")");
    // Options of a group share one name and are told apart by index.
    QWidget* widget = spec.kind == ControlKind::OptionButton
                          ? controls.Option(spec.name, spec.index)
                          : controls.Widget(spec.name);
    EXPECT_EQ(widget->objectName().toStdString(), name);
    EXPECT_EQ(widget->geometry(), QRect(spec.left, spec.top, spec.width, spec.height));
    // Geometry is in the parent's coordinates: a child at 90 with width 20 would stick out of a
    // parent 100 wide.
    EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()));
    if (spec.kind == ControlKind::OptionButton) {
      EXPECT_EQ(widget->property("index").toInt(), spec.index);
      EXPECT_EQ(widget->parentWidget(), controls.Widget(spec.parent));
      EXPECT_TRUE(qobject_cast<QGroupBox*>(widget->parentWidget()));
    }
    if (!spec.caption.empty()) {
      EXPECT_EQ(widget->accessibleName().toStdString(), std::string(spec.caption));
    }
    // Whole: the caption fits, a note's wrapped lines too.
    if (spec.kind == ControlKind::OptionButton) {
      EXPECT_LE(widget->sizeHint().width(), spec.width);
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      // Leaves 8 pixels beside the text: 50 pixels of text need a button at least 58 wide.
      EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, spec.width);
    }
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->wordWrap()) {
      EXPECT_LE(label->heightForWidth(spec.width), spec.height);
    }
    EXPECT_FALSE(widget->accessibleName().isEmpty() && spec.kind != ControlKind::Line);
  }
  // Return must cancel, not register.
  EXPECT_TRUE(qobject_cast<QPushButton*>(controls.Button("Command2"))->isDefault());
  EXPECT_FALSE(qobject_cast<QPushButton*>(controls.Button("Command1"))->isDefault());
  dialog->close();
}

}  // namespace
}  // namespace k58

int main(int argc, char** argv) {
  // Listing the tests at build time happens without the test's environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Before the tests run, since the caption fits are measured with the fonts in use.
  k58::InstallFontSubstitutions();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
