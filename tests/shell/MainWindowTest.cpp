/*
 * Drives the main window through its buttons and menu actions and checks captions, enabled states,
 * the boxes asked for and the lines sent to the adapter. A UiRig supplies the context and records
 * boxes, help requests and device lines. Answers must be queued in rig.messages before the click
 * that asks for them. Tests that leave the shown window open set AdapterMode to kNotConnected
 * before they close it. The last test replaces the recorded boxes with real ones.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "RealBoxes.h"
#include "UiRig.h"
#include "shell/ChildDialog.h"
#include "shell/Main.h"
#include "shell/ShellTexts.h"

namespace k58 {
namespace {

// Object name and expected caption of each button. The captions mix full-width and half-width
// characters and are compared exactly, so neither form may be swapped for the other.
const std::vector<std::pair<const char*, const char*>> kButtons = {
    {"Command1", "ポート共通設定"},
    {"Command2", "ＴＥＬ１ポート設定"},
    {"Command3", "短縮ﾀﾞｲﾔﾙ(TEL1･2共通)"},
    {"Command4", "ＴＥＬ２ポート設定"},
    {"Command5", "自己ｱﾄﾞﾚｽ(TEL1･2共通)"},
    {"Command6", "データポート設定"},
    {"Command7", "各種データ表示"},
    {"Command8", "バージョンアップ"},
    {"Command9", "ＴＥＬ１・２ポート共通設定"},
    {"Command10", "終了"},
};

// Searches the window's children at any depth by object name and returns null when none matches.
QPushButton* Button(Main& main, const char* name) {
  return main.findChild<QPushButton*>(QLatin1String(name));
}

// The lambda keeps only the pointer, so the string must outlive it; the callers pass literals or
// names from kButtons, which last as long as the program. Tests later find the open dialog by this
// string as its object name.
DialogOpener Opener(const char* form) {
  return [form](AppContext& ctx, QWidget* parent) {
    return new ChildDialog(ctx, parent, QLatin1String(form), QLatin1String(form), 1,
                           QStringLiteral("HELP_X"), true);
  };
}

TEST(MainWindow, HasItsTenButtonsInTwoColumnsWithCaptionsAndNames) {
  UiRig rig;
  Main main(rig.ctx);
  EXPECT_EQ(main.objectName(), QStringLiteral("Main"));
  EXPECT_EQ(main.windowTitle(), QStringLiteral("ＱＮＴミルトＫ－５８ＴＡ設定ユーティリティ"));
  EXPECT_FALSE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
  for (const auto& [name, caption] : kButtons) {
    SCOPED_TRACE(name);
    QPushButton* b = Button(main, name);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text(), QString::fromUtf8(caption));
    EXPECT_EQ(b->accessibleName(), b->text());
    EXPECT_EQ(b->size(), QSize(217, 33));
    EXPECT_DOUBLE_EQ(b->font().pointSizeF(), 14.25);
  }
  // Left column top to bottom: 1, 2, 4, 3, 5; right: 9, 6, 7, 8, 10.
  const char* left[] = {"Command1", "Command2", "Command4", "Command3", "Command5"};
  const char* right[] = {"Command9", "Command6", "Command7", "Command8", "Command10"};
  // Row 2, for example, pairs Command4 with Command7: both have the same y, Command4 is further
  // left, and it lies below Command2 of row 1. Row 0 has no row above it to compare with. The
  // right column needs no order check of its own, because each of its buttons shares the y of its
  // left neighbour.
  for (int row = 0; row < 5; ++row) {
    EXPECT_LT(Button(main, left[row])->x(), Button(main, right[row])->x());
    EXPECT_EQ(Button(main, left[row])->y(), Button(main, right[row])->y());
    if (row) {
      EXPECT_GT(Button(main, left[row])->y(), Button(main, left[row - 1])->y());
    }
  }
  EXPECT_EQ(Button(main, "Command6")->palette().color(QPalette::Button), QColor(192, 255, 255));
  auto* label1 = main.findChild<QLabel*>(QStringLiteral("Label1"));
  ASSERT_TRUE(label1);
  EXPECT_TRUE(label1->font().italic());
  EXPECT_DOUBLE_EQ(label1->font().pointSizeF(), 20.25);
}

TEST(MainWindow, ButtonsWithoutADialogStayDisabledAndUpdateOnlyLeavesTwo) {
  UiRig rig;
  Main main(rig.ctx);
  // Before any dialog is registered, Command10 alone is usable, as it leaves the program and needs
  // no dialog.
  for (const auto& [name, caption] : kButtons)
    EXPECT_EQ(Button(main, name)->isEnabled(), std::string(name) == "Command10") << name;
  for (const auto& [name, caption] : kButtons)
    if (std::string(name) != "Command10") main.RegisterDialog(QLatin1String(name), Opener(name));
  for (const auto& [name, caption] : kButtons) EXPECT_TRUE(Button(main, name)->isEnabled()) << name;
  // Update-only mode wins over registration: Command1 has its dialog by now and must still turn
  // grey, while Command8 and Command10 stay usable.
  main.SetUpdateOnly(true);
  for (const auto& [name, caption] : kButtons) {
    const bool usable = std::string(name) == "Command8" || std::string(name) == "Command10";
    EXPECT_EQ(Button(main, name)->isEnabled(), usable) << name;
  }
}

TEST(MainWindow, ButtonsAnswerWithTheUpdateBoxOnceTheModeTurnsUpdateOnly) {
  UiRig rig;
  Main main(rig.ctx);
  main.RegisterDialog(QStringLiteral("Command1"), Opener("CommDat"));
  main.RegisterDialog(QStringLiteral("Command8"), Opener("DLOAD"));
  main.show();
  // The mode changes behind the window's back, without a call to SetUpdateOnly, so Command1 is
  // still enabled and its click gets through. The click itself must therefore look at the mode and
  // answer with the box instead of the dialog.
  rig.session.AdapterMode = kUpdateIncomplete;
  Button(main, "Command1")->click();
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::UpdateIncomplete});
  Settle();
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->objectName() == QStringLiteral("CommDat") && w->isVisible());
  Button(main, "Command8")->click();
  Settle();
  bool dloadOpen = false;
  // The list of top-level widgets also holds hidden ones, so the name alone does not prove that
  // the dialog is open.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("DLOAD") && w->isVisible()) {
      dloadOpen = true;
      rig.session.AdapterBusy = false;
      w->close();
    }
  EXPECT_TRUE(dloadOpen);
  // Still the one box from Command1: Command8 opened its dialog without adding another.
  EXPECT_EQ(rig.messages.shown.size(), 1u);
  rig.session.AdapterMode = kNotConnected;
  main.close();
}

TEST(MainWindow, MenusHelpAndVersionBox) {
  UiRig rig;
  Main main(rig.ctx);
  auto action = [&](const char* name) { return main.findChild<QAction*>(QLatin1String(name)); };
  auto* helpMenu = main.findChild<QMenu*>(QStringLiteral("HELP_MENU"));
  auto* initMenu = main.findChild<QMenu*>(QStringLiteral("INIT"));
  ASSERT_TRUE(helpMenu && initMenu);
  EXPECT_EQ(helpMenu->title(), QStringLiteral("ヘルプ(&H)"));
  EXPECT_EQ(initMenu->title(), QStringLiteral("初期化(&I)"));
  // The separator counts as an action of the menu, which is why there are three and VERSION sits
  // at index 2.
  ASSERT_EQ(helpMenu->actions().size(), 3);
  EXPECT_EQ(helpMenu->actions()[0], action("HELP"));
  EXPECT_TRUE(helpMenu->actions()[1]->isSeparator());
  EXPECT_EQ(helpMenu->actions()[1]->objectName(), QStringLiteral("HF"));
  EXPECT_EQ(helpMenu->actions()[2], action("VERSION"));
  EXPECT_EQ(action("HELP")->text(), QStringLiteral("ヘルプ(&H)"));
  EXPECT_EQ(action("VERSION")->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"));
  EXPECT_EQ(action("INIT_F")->text(), QStringLiteral("初期値に戻す(&F)"));

  action("HELP")->trigger();
  EXPECT_EQ(rig.help.contexts, std::vector<int>{1});

  action("VERSION")->trigger();
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].kind, RecordingMessages::Box::Kind::Information);
  EXPECT_EQ(rig.messages.shown[0].title, "ﾊﾞｰｼﾞｮﾝ情報");
  // The message facade is handed \r as the line break; turning it into \n is left to QtMessages,
  // whose own test expects that.
  EXPECT_EQ(rig.messages.shown[0].text, "ＱＮＴミルトＫ－５８ＴＡ設定ユーティリティ\r\r" +
                                            std::string(17, ' ') + "Ｖｅｒ１．６０\r");
}

TEST(MainWindow, ExitButtonAsksToSaveAndFollowsTheAnswer) {
  // Yes sends AT$S and closes, No closes and sends nothing, Cancel keeps both the window and the
  // device open. Each case builds its own rig, so lines and boxes are counted from zero.
  const struct {
    Answer answer;
    bool closed;
    std::vector<std::string> sent;
  } cases[] = {{Answer::Yes, true, {"AT$S"}}, {Answer::No, true, {}}, {Answer::Cancel, false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    UiRig rig;
    Main main(rig.ctx);
    main.show();
    rig.messages.answers = {c.answer};
    Button(main, "Command10")->click();
    Settle();
    EXPECT_EQ(main.isVisible(), !c.closed);
    EXPECT_EQ(rig.device.Lines(), c.sent);
    EXPECT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].title, "保存");
    EXPECT_EQ(rig.device.IsOpen(), !c.closed);
    if (!c.closed) {
      rig.session.AdapterMode = kNotConnected;
      main.close();
    }
  }
}

TEST(MainWindow, UpdateOnlyModeExitsWithoutTheQuestion) {
  UiRig rig;
  Main main(rig.ctx);
  main.show();
  rig.session.AdapterMode = kUpdateIncomplete;
  Button(main, "Command10")->click();
  // There is no Settle before this check, so the window has to be closed by the time click()
  // returns.
  EXPECT_FALSE(main.isVisible());
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_FALSE(rig.device.IsOpen());
}

TEST(MainWindow, RestoreDefaultsOnADigitCodeAdapterRunsInTheInitialWindow) {
  UiRig rig(Adapter(230400, true, false, "1.30"));
  Main main(rig.ctx);
  main.show();
  bool initialSeen = false;
  // The hook is the only chance to see the INITIAL window, which must be hidden again once
  // trigger() returns. The |= keeps an earlier sighting when a later call finds nothing.
  rig.events.hook = [&](int) {
    for (QWidget* w : QApplication::topLevelWidgets())
      initialSeen |= w->objectName() == QStringLiteral("INITIAL") && w->isVisible() && w->isModal();
  };
  rig.messages.answers = {Answer::Ok};
  main.findChild<QAction*>(QStringLiteral("INIT_F"))->trigger();
  EXPECT_TRUE(initialSeen);
  ASSERT_EQ(rig.messages.shown.size(), 1u);  // only the question
  EXPECT_EQ(rig.messages.shown[0].title, "初期値に戻す");
  // An ASSERT, because the next lines read entries 0 and 1 and must not run on a shorter list.
  // What follows ATI3 is left open.
  ASSERT_GE(rig.device.Lines().size(), 3u);
  EXPECT_EQ(rig.device.Lines()[0], "AT&F");
  EXPECT_EQ(rig.device.Lines()[1], "ATI3");
  EXPECT_TRUE(rig.session.link.VerboseCodes);
  // The text 1.30 given to the simulated adapter arrives as a number; 1.3 has no exact binary
  // form, hence the float comparison.
  EXPECT_FLOAT_EQ(rig.session.image.RomVersion, 1.3f);
  EXPECT_TRUE(main.isVisible());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->objectName() == QStringLiteral("INITIAL") && w->isVisible());

  // Both records are emptied so that the second run, answered with Cancel, is judged alone: it may
  // send nothing at all.
  rig.messages.shown.clear();
  rig.device.ClearRecord();
  rig.messages.answers = {Answer::Cancel};
  main.findChild<QAction*>(QStringLiteral("INIT_F"))->trigger();
  EXPECT_TRUE(rig.device.Lines().empty());
  rig.session.AdapterMode = kNotConnected;
  main.close();
}

// A failed factory reset with the program's real boxes, answered by clicks,
// inside the application's own loop: the main window stays, and answering
// the error box is not taken for the end of the program.
TEST(MainWindow, AFailedRestoreAnsweredWithRealBoxesKeepsTheMainWindow) {
  sim::SimConfig config = Adapter(230400);
  config.faults.push_back({"AT&F", sim::Fault::Action::Error});
  UiRig rig(config);
  // The first OK agrees to the restore, the second dismisses the error box that the injected AT&F
  // fault brings up.
  RealBoxClicker boxes({"OK", "OK"});
  // Everything comes from the rig except the messages, so real modal boxes appear while the
  // adapter stays simulated.
  AppContext ctx{rig.session, boxes.messages, rig.help, rig.kept.backups};
  rig.events.hook = [](int) { QApplication::processEvents(); };
  Main main(ctx);
  main.show();
  RunInApplicationLoop([&] {
    ActivateWindow(&main);
    main.findChild<QAction*>(QStringLiteral("INIT_F"))->trigger();
    // Gives a close or quit queued by the answered box time to take effect before the loop is
    // left; without these rounds it could go unnoticed.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  });
  std::string seen;
  // Joining the titles checks their number and order in one comparison.
  for (const auto& box : boxes.seen) seen += box.title + "|";
  EXPECT_EQ(seen, "初期値に戻す|ｴﾗｰﾒｯｾｰｼﾞ|");
  EXPECT_TRUE(main.isVisible());
  EXPECT_FALSE(rig.session.AdapterBusy);
  // The failed command must be the last one: ATI3, which follows a successful reset, is not sent.
  EXPECT_EQ(rig.device.Lines(), std::vector<std::string>{"AT&F"});
  rig.session.AdapterMode = kNotConnected;
  main.close();
}

}  // namespace
}  // namespace k58
