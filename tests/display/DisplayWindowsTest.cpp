// The data display windows on screen (offscreen platform), from the main
// window's "各種データ表示" down to each display and back, against the
// in-memory simulated adapter.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "app/Dialogs.h"
#include "display/Dsp_Inf.h"
#include "display/Dsp_Main.h"
#include "display/Kakin.h"
#include "display/Kousin.h"
#include "shell/Main.h"
#include "shell/RealBoxes.h"
#include "shell/UiRig.h"

namespace k58 {
namespace {

template <typename Window>
Window* Shown(const char* form) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<Window*>(w);
        window && window->isVisible() && window->objectName() == QLatin1String(form))
      return window;
  return nullptr;
}

void Click(QWidget* window, const char* button) {
  auto* b = window->findChild<QPushButton*>(QLatin1String(button));
  ASSERT_TRUE(b) << button;
  ASSERT_TRUE(b->isEnabled()) << button;
  QTest::mouseClick(b, Qt::LeftButton);
}

// Activates a window as a click on it would, and lets the window system's
// events run as the event loop would before the user's next action.
void Activate(QWidget* window) {
  window->activateWindow();
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(window, &activate);
  Settle();
}

QString FieldText(QWidget* window, const char* name) {
  auto* field = window->findChild<QLineEdit*>(QLatin1String(name));
  return field ? field->text() : QStringLiteral("<none>");
}

// The main window, showing, with its dialogs registered.
struct MainRig : UiRig {
  // The boxes are the recorded ones unless a test brings real ones.
  explicit MainRig(sim::SimConfig config = Adapter(230400), Messages* boxes = nullptr)
      : UiRig(std::move(config)),
        windowCtx{session, boxes ? *boxes : messages, help, kept.backups} {
    session.image.Ati3 = "ROM Version V1.60";
    session.image.Ati4 = "QNT MILTO K-58TA \xBA\xDD";
    RegisterDialogs(main);
    main.move(120, 80);
    main.show();
    Settle();
  }
  ~MainRig() {
    Settle();
    // The displays a test left open must not outlive the session they use.
    QList<QPointer<ChildDialog>> left;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<ChildDialog*>(w)) left << dialog;
    for (const QPointer<ChildDialog>& dialog : left) delete dialog.data();
    session.AdapterMode = kNotConnected;  // no save question
    main.close();
  }
  Dsp_Main* OpenMenu() {
    Click(&main, "Command7");
    menu = Shown<Dsp_Main>("Dsp_Main");
    if (menu) Activate(menu);
    return menu;
  }
  // Opens the menu if need be, then one of its displays.
  template <typename Window>
  Window* OpenDisplay(const char* button, const char* form) {
    if (!menu && !OpenMenu()) return nullptr;
    Click(menu, button);
    return Shown<Window>(form);
  }
  QPointer<Dsp_Main> menu;
  AppContext windowCtx;
  Main main{windowCtx};
};

TEST(DisplayWindows, PositionsTravelFromMainToTheMenuToEachDisplayAndBack) {
  const struct {
    const char* button;
    const char* form;
    const char* back;
  } displays[] = {
      {"Command2", "Kakin", "Command2"},
      {"Command3", "Kousin", "Command2"},
      {"Command1", "Dsp_Inf", "Command1"},
  };
  for (const auto& d : displays) {
    SCOPED_TRACE(d.form);
    MainRig rig;
    QPointer<Dsp_Main> menu = rig.OpenMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->pos(), QPoint(120, 80));
    EXPECT_FALSE(rig.main.isVisible());

    menu->move(200, 150);
    Click(menu, d.button);
    QPointer<ChildDialog> child = Shown<ChildDialog>(d.form);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->pos(), QPoint(200, 150));
    EXPECT_TRUE(menu->isEnabled());
    Activate(child);
    EXPECT_FALSE(menu->isVisible());

    child->move(260, 190);
    Click(child, d.back);
    Settle();
    EXPECT_FALSE(child);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), QPoint(260, 190));

    Activate(menu);
    Click(menu, "Command4");
    Settle();
    EXPECT_FALSE(menu);
    EXPECT_TRUE(rig.main.isVisible());
    EXPECT_EQ(rig.main.pos(), QPoint(260, 190));
  }
}

TEST(DisplayWindows, ChargesAreShownAndClearedFromTheMenu) {
  MainRig rig;
  QPointer<Kakin> kakin = rig.OpenDisplay<Kakin>("Command2", "Kakin");
  ASSERT_TRUE(kakin);
  const QStringList loaded = {"10", "30", "40", "1200", "300", "520", "2020"};
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(kakin->Text(n)->text(), loaded[n - 1]) << n;

  rig.messages.answers = {Answer::Ok};
  Click(kakin, "Command1");
  const QStringList cleared = {"10", "30", "40", "0", "0", "0", "0"};
  for (int n = 1; n <= 7; ++n) {
    EXPECT_EQ(kakin->Text(n)->text(), cleared[n - 1]) << n;
    EXPECT_TRUE(kakin->Text(n)->isEnabled());
  }
  EXPECT_EQ(rig.adapter.AccumulatedCharge(1), "0");
  EXPECT_TRUE(rig.messages.Standard().empty());
}

TEST(DisplayWindows, TheLogIsShownInFixedPitchWrappedAtSeventyColumns) {
  MainRig rig;
  const std::string a70(70, 'a');
  rig.adapter.SetCallLog({a70, std::string("b\0c", 3), std::string(75, 'd')});
  Kousin* kousin = rig.OpenDisplay<Kousin>("Command3", "Kousin");
  ASSERT_TRUE(kousin);
  QPlainTextEdit* log = kousin->Log();
  // One line break per CR LF; the record of exactly 70 is followed by an
  // empty line.
  EXPECT_EQ(log->toPlainText(),
            QString::fromStdString(a70 + "\n\nb c\n" + std::string(70, 'd') + "\nddddd\n"));
  EXPECT_TRUE(log->isReadOnly());
  EXPECT_EQ(log->font().family(), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(DisplayWindows, ProductInformationShowsTheIdentificationTextsAsGiven) {
  MainRig rig;
  Dsp_Inf* info = rig.OpenDisplay<Dsp_Inf>("Command1", "Dsp_Inf");
  ASSERT_TRUE(info);
  EXPECT_EQ(FieldText(info, "Text1"), QStringLiteral("ROM Version V1.60"));
  EXPECT_EQ(FieldText(info, "Text2"), QStringLiteral("QNT MILTO K-58TA ｺﾝ"));
  auto* back = info->findChild<QPushButton*>(QStringLiteral("Command1"));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isDefault());
  EXPECT_TRUE(rig.device.Lines().empty());  // sends nothing
}

// A close request played between two commands by the event pump.
// A failed clear with the program's real boxes, each answered by a click
// while the window's controls are greyed behind it: the window must come back
// idle and usable, and nothing may take the box's close for the end of the
// program.
TEST(DisplayWindows, AFailedClearAnsweredWithRealBoxesLeavesTheWindowOpenAndIdle) {
  const struct {
    const char* button;
    const char* form;
    const char* failing;
  } cases[] = {
      {"Command2", "Kakin", "AT\\C21"},
      {"Command3", "Kousin", "AT%Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    sim::SimConfig config = Adapter(230400);
    config.faults.push_back({c.failing, sim::Fault::Action::Error});
    RealBoxClicker boxes({"OK", "OK"});
    MainRig rig(config, &boxes.messages);
    // The link lets the window system's events run before each line, as the
    // program does.
    rig.events.hook = [](int) { QApplication::processEvents(); };
    QPointer<ChildDialog> window;
    RunInApplicationLoop([&] {
      window = rig.OpenDisplay<ChildDialog>(c.button, c.form);
      ASSERT_TRUE(window);
      Activate(window);
      Click(window, "Command1");
      Settle();
    });
    std::string titles;
    for (const auto& box : boxes.seen) titles += box.title + " / " + box.text + "\n";
    ASSERT_EQ(boxes.seen.size(), 2u) << titles;
    EXPECT_EQ(boxes.seen[0].title, "ｸﾘｱ");
    EXPECT_EQ(boxes.seen[1].text, "ATｺﾏﾝﾄﾞｴﾗｰ");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(rig.main.isVisible());
    EXPECT_FALSE(rig.session.AdapterBusy);
    for (const char* name : {"Command1", "Command2"})
      EXPECT_TRUE(window->findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
    if (QLatin1String(c.form) == QLatin1String("Kakin")) {
      EXPECT_EQ(FieldText(window, "Text4"), QStringLiteral("0"));
      EXPECT_EQ(FieldText(window, "Text5"), QStringLiteral("300"));
    }
    // Usable: "戻る" hands back to the menu.
    Click(window, "Command2");
    Settle();
    EXPECT_FALSE(window);
    EXPECT_TRUE(rig.menu && rig.menu->isVisible());
  }
}

TEST(DisplayWindows, ClosingIsRefusedWhileTheAdapterIsBusy) {
  MainRig rig;
  Dsp_Main* menu = rig.OpenMenu();
  ASSERT_TRUE(menu);

  // While Kakin loads, the disabled menu ignores its close box.
  std::vector<bool> menuClosed;
  rig.events.hook = [&](int) { menuClosed.push_back(menu->close()); };
  Click(menu, "Command2");
  EXPECT_EQ(menuClosed, std::vector<bool>(6, false));
  QPointer<Kakin> kakin = Shown<Kakin>("Kakin");
  ASSERT_TRUE(kakin);

  // While the charges are cleared and read again, Kakin refuses.
  std::vector<bool> kakinClosed;
  rig.events.hook = [&](int) {
    if (kakin) kakinClosed.push_back(kakin->close());
  };
  rig.messages.answers = {Answer::Ok};
  Click(kakin, "Command1");
  EXPECT_EQ(kakinClosed, std::vector<bool>(9, false));
  rig.events.hook = nullptr;
  Click(kakin, "Command2");
  Settle();
  EXPECT_FALSE(kakin);

  // Kousin refuses while the clear command goes out.
  Activate(menu);
  Click(menu, "Command3");
  QPointer<Kousin> kousin = Shown<Kousin>("Kousin");
  ASSERT_TRUE(kousin);
  bool kousinClosed = true;
  rig.events.hook = [&](int) {
    if (rig.session.AdapterBusy) kousinClosed = kousin->close();
  };
  rig.messages.answers = {Answer::Ok};
  Click(kousin, "Command1");
  EXPECT_FALSE(kousinClosed);
  EXPECT_TRUE(kousin && kousin->isVisible());
}

// The read-back after clearing runs idle, so a close request before it is
// accepted: the handler finishes without touching the closed window, which
// goes only afterwards.
TEST(DisplayWindows, KousinClosedBeforeTheReadBackFinishesSafely) {
  MainRig rig;
  QPointer<Kousin> kousin = rig.OpenDisplay<Kousin>("Command3", "Kousin");
  ASSERT_TRUE(kousin);
  Dsp_Main* menu = rig.menu;
  Activate(kousin);
  kousin->move(300, 210);

  bool closeAccepted = false;
  rig.events.hook = [&](int) {
    if (rig.device.Lines().empty() || rig.device.Lines().back() != "AT%Z") return;
    rig.adapter.SetCallLog({"05 a call after clearing"});
    closeAccepted = kousin->close();
    // An event loop pass may run the deletions it has pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  rig.messages.answers = {Answer::Ok};
  Click(kousin, "Command1");

  EXPECT_TRUE(closeAccepted);
  EXPECT_EQ(rig.device.Lines().back(), "AT\\H0");
  ASSERT_TRUE(kousin);  // still there while the handler ran
  EXPECT_FALSE(kousin->isVisible());
  EXPECT_TRUE(kousin->Log()->toPlainText().isEmpty());
  EXPECT_TRUE(rig.messages.Standard().empty());
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->pos(), QPoint(300, 210));
  Settle();
  EXPECT_FALSE(kousin);
}

TEST(DisplayWindows, EveryControlIsNamedAndEachHelpItemOpensItsContext) {
  UiRig rig;
  QWidget parent;
  const struct {
    std::function<ChildDialog*()> open;
    const char* helpItem;
    int context;
    std::vector<std::pair<const char*, const char*>> fields;  // objectName, accessible name
  } windows[] = {
      {[&] { return new Dsp_Main(rig.ctx, &parent); }, "HELP_DSP_MAIN", 6, {}},
      {[&] { return new Kakin(rig.ctx, &parent); },
       "HELP_KAKIN",
       7,
       {{"Text1", "直前の料金情報 ＴＥＬ１ポート"},
        {"Text2", "直前の料金情報 ＴＥＬ２ポート"},
        {"Text3", "直前の料金情報 データポート"},
        {"Text4", "累積料金情報 ＴＥＬ１ポート"},
        {"Text5", "累積料金情報 ＴＥＬ２ポート"},
        {"Text6", "累積料金情報 データポート"},
        {"Text7", "累積料金情報 合計"}}},
      {[&] { return new Kousin(rig.ctx, &parent); }, "HELP_KOUSIN", 8, {{"Text1", "通信記録"}}},
      {[&] { return new Dsp_Inf(rig.ctx, &parent); },
       "HELP_DSP_INF",
       9,
       {{"Text1", "バージョン"}, {"Text2", "製品名称"}}},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.helpItem);
    std::unique_ptr<ChildDialog> window(w.open());
    for (QWidget* control : window->findChildren<QWidget*>()) {
      const bool named = qobject_cast<QAbstractButton*>(control) ||
                         qobject_cast<QLabel*>(control) || qobject_cast<QGroupBox*>(control) ||
                         qobject_cast<QLineEdit*>(control) ||
                         qobject_cast<QPlainTextEdit*>(control);
      if (!named || control->objectName().startsWith(QLatin1String("qt_"))) continue;
      EXPECT_FALSE(control->objectName().isEmpty());
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
    for (const auto& [name, accessible] : w.fields) {
      QWidget* field = window->findChild<QWidget*>(QLatin1String(name));
      ASSERT_TRUE(field) << name;
      EXPECT_EQ(field->accessibleName(), QString::fromUtf8(accessible));
      if (auto* line = qobject_cast<QLineEdit*>(field)) {
        EXPECT_TRUE(line->isReadOnly());
      }
      if (auto* text = qobject_cast<QPlainTextEdit*>(field)) {
        EXPECT_TRUE(text->isReadOnly());
      }
    }
    auto* help = window->findChild<QAction*>(QLatin1String(w.helpItem));
    ASSERT_TRUE(help);
    help->trigger();
    EXPECT_EQ(rig.help.contexts.back(), w.context);
  }
}

}  // namespace
}  // namespace k58
