// Windows under a real X server and a real window manager: frames, the
// hand-over of positions between windows, and a program that keeps answering
// the desktop while it waits for the adapter. Offscreen has no frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "../shell/UiRig.h"
#include "../firmware/TransferRig.h"
#include "app/Dialogs.h"
#include "display/Dsp_Main.h"
#include "shell/ChildDialog.h"
#include "shell/Main.h"
#include "shell/QtEventPump.h"
#include "update/DlExe.h"

// Positions in failure messages as x,y.
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << "," << p.y(); }

namespace k58 {
namespace {

constexpr int kWmMs = 3000;  // ample for a window manager to frame and move a window

QPoint Frame(const QWidget& w) { return w.frameGeometry().topLeft(); }

// Shown, framed by the window manager, and no longer moving.
void WaitFramed(QWidget& w) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, kWmMs)) << w.objectName().toStdString();
  QTRY_VERIFY_WITH_TIMEOUT(w.frameGeometry() != w.geometry(), kWmMs);
  QPoint last;
  do {
    last = Frame(w);
    QTest::qWait(60);
  } while (Frame(w) != last);
}

// Pixels that differ from the corner's: text and lines on a plain window.
int InkedPixels(const QImage& shown) {
  if (shown.isNull()) return 0;
  const QRgb background = shown.pixel(1, 1);
  int inked = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) inked += shown.pixel(x, y) != background;
  return inked;
}

// Opens a dialog as its button does, lets it become active and hide its
// parent, then closes it with Escape, as a user who moves nothing does.
void OpenAndEscape(QWidget& parent, const std::function<ChildDialog*()>& open) {
  QPointer<ChildDialog> dialog = open();
  ASSERT_TRUE(dialog);
  WaitFramed(*dialog);
  dialog->activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(!parent.isVisible(), kWmMs);
  QTest::keyClick(dialog, Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWmMs);
  WaitFramed(parent);
}

struct Desk : ::testing::Test {
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "needs an X server and a window manager";
    RegisterDialogs(main);
    main.move(234, 269);
    main.show();
    WaitFramed(main);
  }
  UiRig rig;
  Main main{rig.ctx};
};

TEST_F(Desk, EveryDialogOpenedAndClosedTenTimesLeavesTheMainWindowWhereItWas) {
  const QPoint start = Frame(main);
  for (const auto& [button, opener] : main.Dialogs()) {
    SCOPED_TRACE(button.toStdString());
    for (int i = 0; i < 10; ++i) {
      OpenAndEscape(main, [&, name = button] { return main.OpenDialog(name); });
      ASSERT_EQ(Frame(main), start) << "after " << i + 1;
    }
  }
}

TEST_F(Desk, TheDisplayWindowsLeaveTheirMenuWhereItWas) {
  QPointer<ChildDialog> menu = main.OpenDialog(QStringLiteral("Command7"));
  ASSERT_TRUE(menu);
  WaitFramed(*menu);
  menu->activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), kWmMs);
  auto* display = qobject_cast<Dsp_Main*>(menu.data());
  ASSERT_TRUE(display);
  const QPoint start = Frame(*menu);
  for (const char* button : {"Command1", "Command2", "Command3"}) {
    SCOPED_TRACE(button);
    for (int i = 0; i < 5; ++i) {
      OpenAndEscape(*menu, [&] { return display->OpenChild(QLatin1String(button)); });
      ASSERT_EQ(Frame(*menu), start) << "after " << i + 1;
    }
  }
  menu->close();
}

TEST_F(Desk, ADialogMovedBy50PixelsHandsTheMoveOn) {
  const QPoint start = Frame(main);
  QPointer<ChildDialog> dialog = main.OpenDialog(QStringLiteral("Command2"));
  ASSERT_TRUE(dialog);
  WaitFramed(*dialog);
  EXPECT_EQ(Frame(*dialog), start);
  dialog->move(Frame(*dialog) + QPoint(50, 50));
  QTRY_COMPARE_WITH_TIMEOUT(Frame(*dialog), start + QPoint(50, 50), kWmMs);
  dialog->close();
  WaitFramed(main);
  EXPECT_EQ(Frame(main), start + QPoint(50, 50));
}

// A window system may put a new window elsewhere than asked, or report its
// place with an offset of its own (a compositor's frame margins: XWayland on
// weston read every dialog 32 pixels up and left). The dialog's place is
// measured once it has been placed, and only what the user moved it by
// since moves the parent; here the window system's placement is played by
// moving the dialog before its first activation.
TEST_F(Desk, ADialogPlacedElsewhereByTheWindowSystemLeavesTheMainWindowWhereItWas) {
  const QPoint start = Frame(main);
  for (int i = 0; i < 3; ++i) {
    QPointer<ChildDialog> dialog = main.OpenDialog(QStringLiteral("Command2"));
    ASSERT_TRUE(dialog);
    dialog->move(dialog->pos() - QPoint(32, 32));
    WaitFramed(*dialog);
    dialog->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), kWmMs);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWmMs);
    WaitFramed(main);
    ASSERT_EQ(Frame(main), start) << "after " << i + 1;
  }
  // Moved by the user once placed, the move is handed on as before.
  QPointer<ChildDialog> dialog = main.OpenDialog(QStringLiteral("Command2"));
  dialog->move(dialog->pos() - QPoint(32, 32));
  WaitFramed(*dialog);
  dialog->activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), kWmMs);
  const QPoint placed = Frame(*dialog);
  dialog->move(placed + QPoint(40, 20));
  QTRY_COMPARE_WITH_TIMEOUT(Frame(*dialog), placed + QPoint(40, 20), kWmMs);
  dialog->close();
  WaitFramed(main);
  EXPECT_EQ(Frame(main), start + QPoint(40, 20));
}

// The firmware window during the adapter's 15 seconds: painted, answering
// the window system at least every half second, and deaf to the user.
TEST(DeskTransfer, TheTransferWindowStaysPaintedAndAnsweringDuringTheFifteenSeconds) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X server and a window manager";
  TempDir dir;
  VirtualClock clock;
  DownloadDevice device{clock};
  QtEventPump events;
  Session session{device, clock, events};
  device.Open("/dev/test");
  device.SetSpeed(230400);
  session.AdapterMode = kNormal;
  session.link.EchoOn = true;
  session.link.VerboseCodes = true;
  RecordingMessages messages;
  RecordingHelp help;
  TempBackups kept;
  AppContext ctx{session, messages, help, kept.backups};
  std::string image(3000, 'x');
  const std::string path = dir.File("FW.BIN");
  TempDir::Write(path, image);
  device.imageSize = image.size();

  DlExe window(ctx, QString::fromStdString(path), nullptr);
  // Every pass of the event loop, in virtual time; and once, in the middle
  // of the wait, what the X server shows of the window, and a user's clicks.
  // The virtual seconds pass in a moment of real time, so there the test
  // gives the X server real time to deliver its expose, handling events the
  // way the wait does.
  std::vector<double> passes;
  int inked = -1;
  QString countdown;  // the time left, as the window shows it mid-wait
  QTimer beat;
  beat.setInterval(0);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    passes.push_back(clock.Elapsed());
    if (device.commandAt < 0 || inked >= 0 || clock.Elapsed() < device.commandAt + 5) return;
    QElapsedTimer real;
    real.start();
    do {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
      inked = InkedPixels(window.screen()->grabWindow(window.winId()).toImage());
    } while (inked < 100 && real.elapsed() < kWmMs);
    auto* left = window.findChild<QLabel*>(QStringLiteral("Label3"));
    if (left && left->isVisible()) countdown = left->text();
    const QPoint middle = window.mapToGlobal(window.rect().center());
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(middle.x()),
                       QString::number(middle.y()), QStringLiteral("click"), QStringLiteral("1"),
                       QStringLiteral("key"), QStringLiteral("Escape"), QStringLiteral("alt+F4")});
  });
  beat.start();
  window.exec();
  beat.stop();

  EXPECT_TRUE(window.UpdateSucceeded());
  EXPECT_EQ(session.AdapterMode, kNormal);
  EXPECT_TRUE(messages.Standard().empty());
  ASSERT_GE(device.commandAt, 0);
  ASSERT_FALSE(device.blocks.empty());
  // The blocks went out no earlier than the adapter's 15 seconds.
  EXPECT_GE(device.blocks.front().at - device.commandAt, 14.0);
  double longest = 0;
  for (std::size_t i = 1; i < passes.size(); ++i) {
    if (passes[i] > device.commandAt && passes[i - 1] < device.blocks.front().at)
      longest = std::max(longest, passes[i] - passes[i - 1]);
  }
  EXPECT_LE(longest, 0.5);
  // Painted: the X server holds the status text, not an empty frame.
  EXPECT_GT(inked, 100);
  // Five seconds after the command, about ten are left (the answer takes its
  // second of silence first).
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^送信開始まで あと (9|1[0-2]) 秒$"))
                  .match(countdown)
                  .hasMatch())
      << countdown.toStdString();
}

}  // namespace
}  // namespace k58
