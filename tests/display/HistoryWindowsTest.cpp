// 料金の履歴 and 通信記録の履歴: reached through 履歴(&R) in the menu bar
// 通信料金 and 通信記録 already have, without moving any of their controls;
// the months as bars and figures, the kept records with a filter, both
// exported as CSV.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "display/Kakin.h"
#include "display/Kousin.h"
#include "display/Rireki.h"
#include "shell/FileDialog.h"
#include "shell/UiRig.h"
#include "support/ScopedEnv.h"

namespace k58 {
namespace {

// The adapter on COM1, /dev/ttyS0, as the start-up leaves it, with a history.
struct HistoryUiRig : UiRig {
  // Member initialisers run before this body, so K58TA_COM1 is already set when COM1 is opened.
  // The port UiRig left is closed first, so that the session holds the one whose number and path
  // match the adapter member below.
  HistoryUiRig() {
    session.port.ClosePort();
    EXPECT_TRUE(session.OpenComPort(1));
    device.SetSpeed(230400);
  }
  ScopedEnv com1{"K58TA_COM1", "/dev/ttyS0"};
  // Set before keeper is built with LocalNow, so that local times do not depend on the zone of the
  // machine running the tests.
  ScopedEnv zone{"TZ", "Asia/Tokyo"};
  history::Keeper keeper{kept.dir.File("state/k58ta/history"), LocalNow, Language::Japanese};
  // Takes the address of keeper, which must therefore be declared above it. The tests build
  // windows from this context and from the plain ctx to compare them with and without a history.
  AppContext withHistory{session, messages, help, kept.backups, &keeper};
  // Hides the simulated adapter that UiRig offers under the same name: in this file rig.adapter is
  // the identity under which readings are kept and looked up. Its number and path must agree with
  // the port opened in the constructor, or a window's own readings would not be found under it.
  AdapterId adapter{1, "/dev/ttyS0", "", ""};
};

// Where each control sits in the window: what a menu bar could shift.
std::vector<QRect> Places(QWidget* window) {
  std::vector<QRect> places;
  for (QWidget* control : window->findChildren<QWidget*>()) {
    // Positions are mapped to the window, so a shift of an enclosing widget shows as well. Two
    // windows built alike list their children in the same order, which lets the vectors be
    // compared element by element.
    if (control->objectName().startsWith(QLatin1String("Command")) ||
        control->objectName().startsWith(QLatin1String("Text")))
      places.emplace_back(control->mapTo(window, QPoint(0, 0)), control->size());
  }
  return places;
}

TEST(HistoryWindows, TheMenuComesBeforeHelpAndMovesNoControl) {
  HistoryUiRig rig;
  Kakin plain(rig.ctx, nullptr);
  Kakin kept(rig.withHistory, nullptr);
  plain.show();
  kept.show();
  Settle();
  EXPECT_EQ(kept.size(), plain.size());
  EXPECT_EQ(Places(&kept), Places(&plain));
  EXPECT_EQ(kept.HelpMenuBar()->height(), plain.HelpMenuBar()->height());
  const QList<QAction*> items = kept.HelpMenuBar()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("履歴(&R)"));
  EXPECT_EQ(items[1]->text(), QStringLiteral("ヘルプ(&H)"));
  EXPECT_EQ(plain.HelpMenuBar()->actions().size(), 1);
  // Each unexpected box becomes a failure that carries its title and text, which tells more than a
  // wrong count would.
  for (const auto& box : rig.messages.shown) ADD_FAILURE() << box.title << ": " << box.text;

  Kousin log(rig.withHistory, nullptr);
  ASSERT_EQ(log.HelpMenuBar()->actions().size(), 2);
  EXPECT_EQ(log.HelpMenuBar()->actions()[0]->text(), QStringLiteral("履歴(&R)"));
}

// Each window's item opens its own history, modal over it.
TEST(HistoryWindows, TheMenuItemOpensTheWindowsOwnHistoryOverIt) {
  HistoryUiRig rig;
  Kakin charges(rig.withHistory, nullptr);
  Kousin log(rig.withHistory, nullptr);
  const struct {
    QWidget* window;
    const char* opens;
  } cases[] = {{&charges, "KakinRireki"}, {&log, "KousinRireki"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opens);
    std::string opened;
    QWidget* over = nullptr;
    QTimer user;
    // Triggering the item blocks while the modal window is open, so the timer plays the user from
    // inside that window's event loop. It notes what opened and over which parent, then rejects
    // it; without this, trigger would not return.
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // The timer repeats, so a tick that comes before the window is showing simply waits for the
      // next one.
      if (!modal || !modal->isVisible()) return;
      opened = modal->objectName().toStdString();
      over = modal->parentWidget();
      modal->reject();
    });
    user.start(10);
    c.window->findChild<QAction*>(QStringLiteral("HISTORY_OPEN"))->trigger();
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(over, c.window);
  }
  for (const auto& box : rig.messages.shown) ADD_FAILURE() << box.title << ": " << box.text;
}

TEST(HistoryWindows, TheChargeHistoryShowsTheMonthsAndTheirTotalsAndSavesThemAsCsv) {
  HistoryUiRig rig;
  // The second group of figures in a reading is the accumulated charges, in the order data, TEL1,
  // TEL2, while the table shows TEL1, TEL2, data. They are running totals: 500 and then 800 make
  // 800 for January, not 1300. February's 120 counts in full, not as a difference from 800.
  ASSERT_TRUE(rig.keeper
                  .Keep(rig.adapter,
                        {{"2026-01-10T10:00:00+09:00", {"0", "0", "0"}, {"10", "500", "0"}, 0},
                         {"2026-01-31T23:59:00+09:00", {"0", "0", "0"}, {"10", "800", "0"}, 0b111},
                         {"2026-02-03T10:00:00+09:00", {"0", "0", "0"}, {"0", "120", "7"}, 0}},
                        {})
                  .kept);
  const WindowHistory history{rig.keeper, rig.adapter};
  KakinRireki window(history, rig.messages, nullptr);
  QTableWidget* table = window.Table();
  ASSERT_EQ(table->rowCount(), 3);
  // Reads every column through its item, so each cell of the table must have one.
  const auto row = [&](int r) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
    return cells;
  };
  EXPECT_EQ(row(0), (QStringList{"2026-01", "800", "0", "10", "810", "2"}));
  EXPECT_EQ(row(1), (QStringList{"2026-02", "120", "7", "0", "127", "1"}));
  // The last row adds up the months: 800 + 120 = 920 for TEL1, 810 + 127 = 937 in all, from 2 + 1
  // = 3 readings.
  EXPECT_EQ(row(2), (QStringList{"合計", "920", "7", "10", "937", "3"}));
  EXPECT_EQ(window.Bars()->accessibleName(), QStringLiteral("月ごとの料金のグラフ"));
  EXPECT_TRUE(window.Bars()->accessibleDescription().contains(QStringLiteral("2026-02 合計 127 円")));
  for (QPushButton* button : window.findChildren<QPushButton*>())
    EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();

  const std::string csv = rig.kept.dir.File("months.csv");
  // The name is handed over before the click, because saving asks for it during the click.
  FileDialog::Instance().SetNextFileName(QString::fromStdString(csv));
  window.findChild<QPushButton*>(QStringLiteral("SaveCsv"))->click();
  // The file holds only the months, without the table's total row. Its adapter column carries the
  // last part of the device path.
  EXPECT_EQ(TempDir::Read(csv),
            "adapter,month,tel1,tel2,data,total,readings\r\n"
            "ttyS0,2026-01,800,0,10,810,2\r\n"
            "ttyS0,2026-02,120,7,0,127,1\r\n");
  // Painted under a dark palette too, without a fault.
  QPalette dark;
  dark.setColor(QPalette::Base, Qt::black);
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Highlight, QColor(40, 80, 200));
  window.setPalette(dark);
  window.resize(960, 780);  // 1.5 times
  // The window is never shown in this test; grab renders it into a pixmap and so makes the
  // painting code run.
  EXPECT_FALSE(window.grab().isNull());
}

TEST(HistoryWindows, TheLogHistoryFiltersTheKeptRecordsByText) {
  HistoryUiRig rig;
  ASSERT_TRUE(rig.keeper
                  .Keep(rig.adapter, {},
                        {{"2026-01-10T10:00:00+09:00",
                          {"01 TEL1 OUT 0312345678", "02 TEL2 IN 0611", "03 DATA OUT 0312"},
                          false}})
                  .kept);
  const WindowHistory history{rig.keeper, rig.adapter};
  KousinRireki window(history, rig.messages, nullptr);
  ASSERT_EQ(window.Table()->rowCount(), 3);
  // "0312" occurs inside the first record's longer number and at the end of the third, but not in
  // "02 TEL2 IN 0611".
  window.Filter()->setText(QStringLiteral("0312"));
  std::vector<int> shown;
  // Filtering hides rows instead of removing them, so the indices still refer to all three
  // records.
  for (int r = 0; r < 3; ++r)
    if (!window.Table()->isRowHidden(r)) shown.push_back(r);
  EXPECT_EQ(shown, (std::vector<int>{0, 2}));
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Count"))->text(), QStringLiteral("2 件"));
  EXPECT_EQ(window.Filter()->accessibleName(), QStringLiteral("絞り込み"));

  const std::string csv = rig.kept.dir.File("log.csv");
  FileDialog::Instance().SetNextFileName(QString::fromStdString(csv));
  window.findChild<QPushButton*>(QStringLiteral("SaveCsv"))->click();
  // Only the rows that pass the filter are exported. Both times are equal because the records were
  // seen in a single reading.
  EXPECT_EQ(TempDir::Read(csv),
            "adapter,firstSeen,lastSeen,text\r\n"
            "ttyS0,2026-01-10T10:00:00+09:00,2026-01-10T10:00:00+09:00,01 TEL1 OUT 0312345678\r\n"
            "ttyS0,2026-01-10T10:00:00+09:00,2026-01-10T10:00:00+09:00,03 DATA OUT 0312\r\n");
}

TEST(HistoryWindows, ACsvThatCannotBeWrittenIsNamedInABoxWithWhy) {
  HistoryUiRig rig;
  const WindowHistory history{rig.keeper, rig.adapter};
  KakinRireki window(history, rig.messages, nullptr);
  const std::string blocked = rig.kept.dir.File("blocked");
  // An ordinary file stands where the path needs a directory, so opening anything below it fails
  // whatever rights the user has.
  TempDir::Write(blocked, "");
  const std::string csv = blocked + "/料金.csv";
  FileDialog::Instance().SetNextFileName(QString::fromStdString(csv));
  window.findChild<QPushButton*>(QStringLiteral("SaveCsv"))->click();
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].kind, RecordingMessages::Box::Kind::Warning);
  // Only the beginning is compared, up to the path and its separator; the reason that follows is
  // left open.
  EXPECT_TRUE(rig.messages.shown[0].text.starts_with("ﾌｧｲﾙに書き込めません。\r" + csv + "\r"))
      << rig.messages.shown[0].text;
  // The failed save must leave the file in its way untouched.
  EXPECT_EQ(TempDir::Read(blocked), "");
}

TEST(HistoryWindows, WhatTheChargeWindowReadsIsInItsHistoryWindow) {
  HistoryUiRig rig;
  // Constructing the window is enough to read the charges and keep them; it is never shown.
  Kakin kakin(rig.withHistory, nullptr);
  for (const auto& box : rig.messages.shown) ADD_FAILURE() << box.title << ": " << box.text;
  const WindowHistory history{rig.keeper, rig.adapter};
  KakinRireki window(history, rig.messages, nullptr);
  // One row for the current month and one for the total. The month itself depends on the day of
  // the run, so only the sum in column 4 is checked.
  ASSERT_EQ(window.Table()->rowCount(), 2);
  // The simulated adapter's charges: 1200 + 300 + 520.
  EXPECT_EQ(window.Table()->item(0, 4)->text(), QStringLiteral("2020"));
}

}  // namespace
}  // namespace k58
