// The windows as a person uses them at a real desktop: the keyboard alone,
// a dark or high-contrast theme, the file dialogs, and a screen too small for
// a window. Real X server, real window manager, real key events.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTreeView>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "../shell/UiRig.h"
#include "app/Dialogs.h"
#include "display/Dsp_Main.h"
#include "image/ReadSettingsImage.h"
#include "platform/SerialDevices.h"
#include "settings/BackupFile.h"
#include "shell/ChildDialog.h"
#include "shell/FileDialog.h"
#include "shell/HelpWindow.h"
#include "shell/Main.h"
#include "shell/QtMessages.h"
#include "shell/RestoreDiff.h"
#include "shell/SettingsFiles.h"
#include "shell/ShellTexts.h"
#include "startup/ComSel.h"

namespace k58 {
namespace {

constexpr int kWmMs = 3000;
// What a title bar takes besides the title: the window's icon, three buttons
// and the margins, in pixels of the program's scale.
constexpr int kTitleBarRoom = 100;

bool OnX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void WaitShown(QWidget& w) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, kWmMs)) << w.objectName().toStdString();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kWmMs)) << w.objectName().toStdString();
}

// The window of that name, once it is up and active.
QWidget* Shown(const char* name) {
  QWidget* found = nullptr;
  if (QTest::qWaitFor([&] { return (found = VisibleWindow(name)) != nullptr; }, kWmMs))
    WaitShown(*found);
  return found;
}

// Focus on a control as Tab would put it there, then a key from the keyboard.
void KeyOn(QWidget* control, Qt::Key key) {
  control->setFocus(Qt::TabFocusReason);
  QTest::keyClick(control, key);
}

// Relative luminance and contrast ratio of two colours.
double Luminance(const QColor& c) {
  auto channel = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Theme {
  const char* name;
  QPalette palette;
};

QPalette Paint(QColor window, QColor text, QColor base, QColor button, QColor highlight,
               QColor link = QColor(0, 0, 255)) {
  QPalette p;
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Link, link);
    p.setColor(g, QPalette::LinkVisited, link);
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Base, base);
    p.setColor(g, QPalette::AlternateBase, base);
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::Button, button);
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::BrightText, Qt::red);
    p.setColor(g, QPalette::Highlight, highlight);
    p.setColor(g, QPalette::HighlightedText, Qt::white);
    p.setColor(g, QPalette::ToolTipBase, base);
    p.setColor(g, QPalette::ToolTipText, text);
    p.setColor(g, QPalette::PlaceholderText, text.darker(150));
    p.setColor(g, QPalette::Light, button.lighter(150));
    p.setColor(g, QPalette::Midlight, button.lighter(125));
    p.setColor(g, QPalette::Mid, button.darker(120));
    p.setColor(g, QPalette::Dark, button.darker(150));
    p.setColor(g, QPalette::Shadow, Qt::black);
  }
  const QColor grey(128, 128, 128);
  for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, r, grey);
  for (QPalette::ColorRole r : {QPalette::Window, QPalette::Base, QPalette::Button})
    p.setColor(QPalette::Disabled, r, p.color(QPalette::Active, r));
  return p;
}

std::vector<Theme> Themes() {
  return {
      {"default", QApplication::style()->standardPalette()},
      // A dark desktop theme's colours: light grey text on dark grey.
      {"dark", Paint({53, 53, 53}, {230, 230, 230}, {35, 35, 35}, {60, 60, 60}, {42, 130, 218},
                     {9, 134, 211})},
      // Adwaita-Dark's: fields a shade off the window, links #0986d3 on #3d3d3d.
      {"adwaita dark", Paint({53, 53, 53}, {238, 238, 236}, {45, 45, 45}, {61, 61, 61},
                             {21, 83, 158}, {9, 134, 211})},
      {"high contrast", Paint(Qt::black, Qt::white, Qt::black, Qt::black, {0, 255, 255})},
  };
}

// Applies a theme for as long as it lives.
class ThemeApplied {
 public:
  explicit ThemeApplied(const QPalette& palette) : saved_(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~ThemeApplied() { QApplication::setPalette(saved_); }

 private:
  QPalette saved_;
};

// Each enabled, visible text of a window, with the colours the palette
// resolves for it: its text against the background it is drawn on.
struct Ink {
  QString what;
  QColor text, background;
};

std::vector<Ink> TextsOf(QWidget& window) {
  std::vector<Ink> inks;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisible() || !w->isEnabled()) continue;
    const QPalette& p = w->palette();
    const QString what = window.objectName() + QLatin1Char('/') + w->objectName();
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
      inks.push_back({what, p.color(QPalette::WindowText), p.color(label->backgroundRole())});
    } else if (qobject_cast<QPushButton*>(w)) {
      inks.push_back({what, p.color(QPalette::ButtonText), p.color(QPalette::Button)});
    } else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w) ||
               qobject_cast<QGroupBox*>(w)) {
      inks.push_back({what, p.color(QPalette::WindowText), p.color(QPalette::Window)});
    } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
               qobject_cast<QComboBox*>(w)) {
      const bool list = qobject_cast<QComboBox*>(w) != nullptr;
      inks.push_back({what, p.color(list ? QPalette::ButtonText : QPalette::Text),
                      p.color(list ? QPalette::Button : QPalette::Base)});
    }
  }
  return inks;
}

// The strongest contrast between a widget's rendered text and its face:
// the face is the commonest colour in the middle of the widget, the text the
// pixel there that stands out most from it.
double RenderedContrast(QWidget* w) {
  const QImage shot = w->grab().toImage();
  const double ratio = shot.devicePixelRatio();
  const QRect middle =
      QRect(QPoint(0, 0), w->size())
          .adjusted(6, 6, -6, -6)
          .intersected(w->fontMetrics()
                           .boundingRect(w->rect(), Qt::AlignCenter, w->property("text").toString())
                           .adjusted(-2, -2, 2, 2));
  std::map<QRgb, int> count;
  for (int y = middle.top(); y <= middle.bottom(); ++y)
    for (int x = middle.left(); x <= middle.right(); ++x)
      ++count[shot.pixel(int(x * ratio), int(y * ratio))];
  if (count.empty()) return 0;
  const QColor face =
      QColor::fromRgb(std::max_element(count.begin(), count.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                      })->first);
  double best = 1;
  for (const auto& [rgb, n] : count) best = std::max(best, Contrast(QColor::fromRgb(rgb), face));
  return best;
}

// A main window with every dialog, connected to the simulated adapter.
struct DeskUse : ::testing::Test {
  void SetUp() override {
    if (!OnX()) GTEST_SKIP() << "needs an X server and a window manager";
    RegisterDialogs(*main);
    main->move(100, 80);
    main->show();
    WaitShown(*main);
  }
  void TearDown() override {
    rig.session.AdapterMode = kNotConnected;  // no save question on the way out
    main.reset();
    Settle();
  }
  UiRig rig;
  std::unique_ptr<Main> main = std::make_unique<Main>(rig.ctx);
};

// Enter presses the button that has the focus, as Space does, in the main
// window and in the display menu; Escape still closes the window it is in.
TEST_F(DeskUse, EnterPressesTheFocusedButton) {
  for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
    KeyOn(main->findChild<QPushButton*>(QStringLiteral("Command7")), enter);
    QPointer<QWidget> menu = Shown("Dsp_Main");
    ASSERT_TRUE(menu) << "各種データ表示 did not open";
    KeyOn(menu->findChild<QPushButton*>(QStringLiteral("Command2")), enter);
    QPointer<QWidget> charges = Shown("Kakin");
    ASSERT_TRUE(charges) << "通信料金 did not open";
    QTest::keyClick(charges, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!charges, kWmMs);
    WaitShown(*menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!menu, kWmMs);
    WaitShown(*main);
  }
}

// Tab reaches each group of option buttons on its selected option, never on
// another one, and leaves the group with the next Tab; Space there keeps the
// setting.
TEST_F(DeskUse, TabIntoAnOptionGroupLandsOnItsSelectedOption) {
  for (const char* button : {"Command1", "Command2", "Command6", "Command9"}) {
    SCOPED_TRACE(button);
    QPointer<ChildDialog> dialog = main->OpenDialog(QLatin1String(button));
    ASSERT_TRUE(dialog);
    WaitShown(*dialog);
    std::set<QString> groups, reached;
    for (QRadioButton* option : dialog->findChildren<QRadioButton*>())
      if (option->isVisible() && option->isEnabled()) groups.insert(option->objectName());
    QWidget* previous = nullptr;
    for (int i = 0; i < 200; ++i) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.data(),
                      Qt::Key_Tab);
      auto* option = qobject_cast<QRadioButton*>(QApplication::focusWidget());
      auto* last = qobject_cast<QRadioButton*>(previous);
      previous = QApplication::focusWidget();
      if (!option) continue;
      EXPECT_TRUE(option->isChecked() || !option->group()->checkedButton())
          << option->objectName().toStdString() << " " << option->text().toStdString();
      // Tab from an option goes on to another group, not the next option.
      if (last) {
        EXPECT_NE(last->group(), option->group()) << option->objectName().toStdString();
      }
      reached.insert(option->objectName());
      QTest::keyClick(option, Qt::Key_Space);
      EXPECT_TRUE(option->isChecked());
    }
    EXPECT_EQ(reached, groups);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWmMs);
    WaitShown(*main);
  }
}

// A frame's line runs above its first row of controls (option circles,
// check boxes, the self-address dialog's 発信電話番号), never through it; run at
// scale 1 and at 1.5. Measured on screen: the first inked row of the frame's
// left edge, between its corner and its controls.
TEST_F(DeskUse, AFramesLineRunsAboveItsFirstRowOfControls) {
  for (const char* button : {"Command1", "Command2", "Command5", "Command6", "Command9"}) {
    SCOPED_TRACE(button);
    QPointer<ChildDialog> dialog = main->OpenDialog(QLatin1String(button));
    ASSERT_TRUE(dialog);
    WaitShown(*dialog);
    for (QGroupBox* frame : dialog->findChildren<QGroupBox*>()) {
      if (!frame->isVisible() || frame->title().isEmpty()) continue;
      int firstRow = frame->height();
      for (QWidget* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible()) firstRow = std::min(firstRow, child->y());
      const QImage shot = frame->grab().toImage();
      const QImage around = frame->parentWidget()->grab(QRect(frame->pos(), QSize(1, 1))).toImage();
      const qreal ratio = shot.devicePixelRatio();
      const QRgb background = around.pixel(0, 0);
      int line = -1;
      for (int y = 0; y < shot.height() && line < 0; ++y)
        if (shot.pixel(int(3 * ratio), y) != background) line = int(y / ratio);
      EXPECT_GE(line, 0) << frame->objectName().toStdString();
      EXPECT_LT(line, firstRow) << frame->objectName().toStdString() << " "
                                << frame->title().toStdString();
    }
    dialog->close();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWmMs);
    WaitShown(*main);
  }
}

// Every text of every window keeps at least 4.5:1 against its background
// under the default theme, a dark one and a high-contrast one: by the
// colours the palette resolves for each widget, and by the pixels on screen
// for the windows' one fixed colour, the data-port button's cyan.
TEST(DeskTheme, EveryTextKeepsItsContrastUnderEveryTheme) {
  if (!OnX()) GTEST_SKIP() << "needs an X server and a window manager";
  for (const Theme& theme : Themes()) {
    SCOPED_TRACE(theme.name);
    const ThemeApplied applied(theme.palette);
    UiRig rig;
    auto main = std::make_unique<Main>(rig.ctx);
    RegisterDialogs(*main);
    main->show();
    WaitShown(*main);
    std::vector<Ink> inks = TextsOf(*main);
    auto* dataPort = main->findChild<QPushButton*>(QStringLiteral("Command6"));
    const double rendered = RenderedContrast(dataPort);
    EXPECT_GE(rendered, 4.5) << "データポート設定 on screen";
    std::printf("[%s] データポート設定 on screen %.2f:1\n", theme.name, rendered);

    for (const auto& [button, opener] : main->Dialogs()) {
      QPointer<ChildDialog> dialog = main->OpenDialog(button);
      if (!dialog) continue;
      WaitShown(*dialog);
      std::vector<Ink> more = TextsOf(*dialog);
      if (auto* display = qobject_cast<Dsp_Main*>(dialog.data())) {
        for (const char* child : {"Command1", "Command2", "Command3"}) {
          QPointer<ChildDialog> shown = display->OpenChild(QLatin1String(child));
          if (!shown) continue;
          WaitShown(*shown);
          for (const Ink& ink : TextsOf(*shown)) more.push_back(ink);
          // A read-only field takes the button face: its text is measured
          // on screen too.
          if (auto* field = shown->findChild<QLineEdit*>()) {
            field->setText(QStringLiteral("０１２３４５６７８９"));
            EXPECT_GE(RenderedContrast(field), 4.5) << "a field of " << child;
          }
          shown->close();
          QTRY_VERIFY_WITH_TIMEOUT(!shown, kWmMs);
        }
      }
      inks.insert(inks.end(), more.begin(), more.end());
      dialog->close();
      QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWmMs);
    }
    ComSel ports(1, PortFailure{}, OverviewOf(RecordedSerialDevices({})));
    ports.show();
    WaitShown(ports);
    for (const Ink& ink : TextsOf(ports)) inks.push_back(ink);
    ports.close();
    auto save = QtMessages::MakeQuestion(kSaveTitle, kSaveText, Buttons::YesNoCancel);
    save->show();
    WaitShown(*save);
    for (const Ink& ink : TextsOf(*save)) inks.push_back(ink);
    save->close();

    double lowest = 21;
    for (const Ink& ink : inks) {
      const double ratio = Contrast(ink.text, ink.background);
      lowest = std::min(lowest, ratio);
      EXPECT_GE(ratio, 4.5) << ink.what.toStdString() << " " << ink.text.name().toStdString()
                            << " on " << ink.background.name().toStdString();
    }
    std::printf("[%s] %zu texts, lowest contrast %.2f:1\n", theme.name, inks.size(), lowest);
    rig.session.AdapterMode = kNotConnected;
    main.reset();
    Settle();
  }
}

// F1 opens the help of the window in front at its topic, the one its menu
// "ヘルプ(&H)" opens, wherever the focus is in it: the main window, each
// dialog, and the display menu's windows.
TEST_F(DeskUse, F1OpensTheHelpOfTheWindowInFrontAtItsTopic) {
  auto pressF1 = [&](QWidget& window, const char* helpItem) {
    SCOPED_TRACE(window.objectName().toStdString());
    auto* item = window.findChild<QAction*>(QLatin1String(helpItem));
    ASSERT_TRUE(item) << helpItem;
    rig.help.contexts.clear();
    item->trigger();
    ASSERT_EQ(rig.help.contexts.size(), 1u);
    const int topic = rig.help.contexts[0];
    rig.help.contexts.clear();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &window ? focus : &window, Qt::Key_F1);
    EXPECT_EQ(rig.help.contexts, std::vector<int>{topic});
  };
  pressF1(*main, "HELP");
  EXPECT_EQ(rig.help.contexts, std::vector<int>{1});
  for (const auto& [button, opener] : main->Dialogs()) {
    QPointer<ChildDialog> dialog = main->OpenDialog(button);
    ASSERT_TRUE(dialog);
    WaitShown(*dialog);
    QMenuBar* bar = dialog->HelpMenuBar();
    pressF1(*dialog, bar->actions().constFirst()->objectName().toLatin1().constData());
    if (auto* display = qobject_cast<Dsp_Main*>(dialog.data())) {
      for (const char* child : {"Command1", "Command2", "Command3"}) {
        QPointer<ChildDialog> shown = display->OpenChild(QLatin1String(child));
        ASSERT_TRUE(shown);
        WaitShown(*shown);
        pressF1(*shown,
                shown->HelpMenuBar()->actions().constFirst()->objectName().toLatin1().constData());
        shown->close();
        QTRY_VERIFY_WITH_TIMEOUT(!shown, kWmMs);
        WaitShown(*display);
      }
    }
    dialog->close();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWmMs);
    WaitShown(*main);
  }
}

// A file that holds what the adapter holds: "復元" sends nothing, keeps no
// backup and says so, with the real difference window and a real click.
TEST_F(DeskUse, RestoringAFileThatMatchesTheAdapterSendsNothing) {
  ASSERT_TRUE(ReadSettingsImage(rig.session.link, rig.session.image));
  TempDir files;
  const std::string path = files.File("same.json");
  TempDir::Write(path, BackupText(rig.session.image, "2027-01-04T10:00:00+0900"));
  rig.device.ClearRecord();
  FileDialog::Instance().SetNextFileName(QString::fromStdString(path));
  QString counted;
  const WhenShown agree("RestoreDiff", [&](QWidget* w) {
    WaitShown(*w);
    counted = w->findChild<QLabel*>(QStringLiteral("Label3"))->text();
    ClickButton(w, "Command1");
  });
  main->findChild<QAction*>(QStringLiteral("FILE_RESTORE"))->trigger();
  Settle();
  EXPECT_EQ(counted, QStringLiteral("違いはありません。"));
  EXPECT_TRUE(rig.device.Lines().empty());
  EXPECT_TRUE(rig.kept.Kept().empty());
  EXPECT_FALSE(VisibleWindow("RestoreProgress"));
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].text, kNothingToRestoreText);
}

// Every window the main window leads to, each shown and active in turn:
// the dialogs, the display menu's windows, the update window's file choice,
// the port selection, the difference window of a restore and the standard
// boxes. `look` sees each once it is on screen.
void ForEveryWindow(UiRig& rig, Main& main, const std::function<void(QWidget&)>& look) {
  look(main);
  for (const auto& [button, opener] : main.Dialogs()) {
    QPointer<ChildDialog> dialog = main.OpenDialog(button);
    if (!dialog) continue;
    WaitShown(*dialog);
    look(*dialog);
    if (auto* display = qobject_cast<Dsp_Main*>(dialog.data())) {
      for (const char* child : {"Command1", "Command2", "Command3"}) {
        QPointer<ChildDialog> shown = display->OpenChild(QLatin1String(child));
        if (!shown) continue;
        WaitShown(*shown);
        look(*shown);
        shown->close();
        QTRY_VERIFY_WITH_TIMEOUT(!shown, kWmMs);
      }
    }
    dialog->close();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWmMs);
  }
  ComSel ports(1, PortFailure{}, OverviewOf(RecordedSerialDevices({})));
  ports.show();
  WaitShown(ports);
  look(ports);
  ports.close();
  Backup backup;
  backup.image = rig.session.image;
  backup.image.Int("$A8") = rig.session.image.Int("$A8") == 1 ? 0 : 1;
  backup.present = {"$A8"};
  RestoreDiff differences(rig.session.image, backup, "/home/user/k58ta-20270104-1000.json", &main);
  differences.show();
  WaitShown(differences);
  look(differences);
  differences.close();
  for (StandardBox which : {StandardBox::AtCommandError, StandardBox::InputError,
                            StandardBox::PortError, StandardBox::UpdateIncomplete}) {
    auto box = QtMessages::MakeStandardBox(which, 1);
    box->show();
    WaitShown(*box);
    look(*box);
    box->close();
  }
}

// Keeps a window's picture under the build folder, for looking at.
void KeepPicture(const QImage& shot, const QString& theme, const QWidget& window) {
  const QString dir = QStringLiteral(K58_WM_SHOTS "/") + QString(theme).replace(' ', '_');
  QDir().mkpath(dir);
  shot.save(dir + QLatin1Char('/') + window.objectName() + QStringLiteral(".png"));
}

// The commonest colour of a picture: a window's background.
QColor Commonest(const QImage& shot) {
  std::map<QRgb, int> count;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2) ++count[shot.pixel(x, y)];
  return QColor::fromRgb(std::max_element(count.begin(), count.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                         })->first);
}

// The weakest edge of a field on screen: at the middle and the quarters of
// each side, the strongest contrast between the field's outer three rows of
// pixels and the window's background, taken from the window's picture. A
// side that touches another field (the speed dial's stacked rows) shares
// its edge with it and is measured there.
double EdgeContrast(QWidget& field, const QImage& shot, const std::vector<QRect>& fields,
                    std::string* where = nullptr) {
  const QColor background = Commonest(shot);
  const double r = shot.devicePixelRatio();
  const QRect at(field.mapTo(field.window(), QPoint(0, 0)), field.size());
  const int left = int(std::lround(at.left() * r)), top = int(std::lround(at.top() * r));
  const int right = int(std::lround((at.right() + 1) * r)) - 1;
  const int bottom = int(std::lround((at.bottom() + 1) * r)) - 1;
  auto pixel = [&](int x, int y) { return QColor::fromRgb(shot.pixel(x, y)); };
  double weakest = 21;
  struct Side {
    bool vertical;
    int edge, outward;
  };
  for (const Side side :
       {Side{true, left, -1}, Side{true, right, 1}, Side{false, top, -1}, Side{false, bottom, 1}}) {
    const int outside = side.edge + 3 * side.outward;
    if (outside < 0 || outside >= (side.vertical ? shot.width() : shot.height())) continue;
    for (double along : {0.25, 0.5, 0.75}) {
      const int a =
          side.vertical ? int(top + (bottom - top) * along) : int(left + (right - left) * along);
      auto at2 = [&](int across) { return side.vertical ? pixel(across, a) : pixel(a, across); };
      const QPoint beyond = side.vertical ? QPoint(outside, a) : QPoint(a, outside);
      const QPointF logical = QPointF(beyond) / r;
      if (std::any_of(fields.begin(), fields.end(), [&](const QRect& other) {
            return other != at && QRectF(other).contains(logical);
          }))
        continue;
      const QColor& around = background;
      double best = 1;
      for (int in = 0; in < 3; ++in)
        best = std::max(best, Contrast(at2(side.edge - in * side.outward), around));
      if (best < weakest && where) {
        *where =
            QStringLiteral("at %1,%2 (device) %3 around, %4 %5 %6 inside")
                .arg(beyond.x())
                .arg(beyond.y())
                .arg(around.name(), at2(side.edge).name(), at2(side.edge - side.outward).name(),
                     at2(side.edge - 2 * side.outward).name())
                .toStdString();
      }
      weakest = std::min(weakest, best);
    }
  }
  return weakest;
}

// Every field, list and drop-down keeps an edge of at least 3:1 against the
// window around it under every theme, measured on the windows' pictures
// (the fields of 短縮ダイヤル and 自己アドレス were 1.13:1 on a dark theme).
TEST(DeskTheme, EveryFieldKeepsAVisibleEdgeUnderEveryTheme) {
  if (!OnX()) GTEST_SKIP() << "needs an X server and a window manager";
  for (const Theme& theme : Themes()) {
    SCOPED_TRACE(theme.name);
    const ThemeApplied applied(theme.palette);
    UiRig rig;
    ASSERT_TRUE(ReadSettingsImage(rig.session.link, rig.session.image));
    auto main = std::make_unique<Main>(rig.ctx);
    RegisterDialogs(*main);
    main->show();
    WaitShown(*main);
    double lowest = 21;
    int fields = 0;
    ForEveryWindow(rig, *main, [&](QWidget& window) {
      const QImage shot = window.grab().toImage();
      KeepPicture(shot, QLatin1String(theme.name), window);
      std::vector<QWidget*> found;
      for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           (qobject_cast<QAbstractScrollArea*>(w) &&
                            !qobject_cast<QScrollArea*>(w) && !qobject_cast<QHeaderView*>(w));
        // A drop-down's own text field lies inside the drop-down's edge.
        if (field && w->isVisible() && !qobject_cast<QComboBox*>(w->parentWidget()))
          found.push_back(w);
      }
      std::vector<QRect> rects;
      for (QWidget* w : found) rects.emplace_back(w->mapTo(&window, QPoint(0, 0)), w->size());
      for (QWidget* w : found) {
        std::string where;
        const double edge = EdgeContrast(*w, shot, rects, &where);
        ++fields;
        lowest = std::min(lowest, edge);
        EXPECT_GE(edge, 3.0) << window.objectName().toStdString() << "/"
                             << w->objectName().toStdString() << " " << where;
      }
    });
    std::printf("[%s] %d fields, weakest edge %.2f:1\n", theme.name, fields, lowest);
    EXPECT_GT(fields, 40);
    rig.session.AdapterMode = kNotConnected;
    main.reset();
    Settle();
  }
}

// The help window's links read at 4.5:1 or more on its page under every
// theme (#0986d3 on a dark page was 2.77:1), measured on the window's picture.
TEST(DeskTheme, TheHelpWindowsLinksKeepTheirContrastUnderEveryTheme) {
  if (!OnX()) GTEST_SKIP() << "needs an X server and a window manager";
  TempDir helpDir;
  ASSERT_TRUE(QFile::copy(QStringLiteral(K58_SOURCE_DIR "/resources/K58TA.Hlp"),
                          QString::fromStdString(helpDir.File("K58TA.Hlp"))));
  for (const Theme& theme : Themes()) {
    SCOPED_TRACE(theme.name);
    const ThemeApplied applied(theme.palette);
    HelpWindow help({QString::fromStdString(helpDir.Path().string())});
    help.ShowContext(1);
    ASSERT_TRUE(help.Window());
    WaitShown(*help.Window());
    QTextBrowser* browser = help.Browser();
    // The first link's text, where the page shows it.
    QTextCursor link(browser->document());
    bool found = false;
    for (QTextBlock block = browser->document()->begin(); block.isValid() && !found;
         block = block.next()) {
      for (auto it = block.begin(); !it.atEnd() && !found; ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.charFormat().isAnchor() || fragment.text().trimmed().isEmpty()) continue;
        link.setPosition(fragment.position());
        link.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        found = true;
      }
    }
    ASSERT_TRUE(found) << "the help has no link";
    browser->setTextCursor(QTextCursor(browser->document()));  // nothing selected
    QTextCursor start = link, end = link;
    start.setPosition(link.selectionStart());
    end.setPosition(link.selectionEnd());
    browser->ensureCursorVisible();
    Settle();
    QRect text = browser->cursorRect(start).united(browser->cursorRect(end));
    text = text.intersected(browser->viewport()->rect());
    ASSERT_FALSE(text.isEmpty());
    const QImage shot = browser->viewport()->grab().toImage();
    const double r = shot.devicePixelRatio();
    std::map<QRgb, int> count;
    for (int y = int(text.top() * r); y < int((text.bottom() + 1) * r); ++y)
      for (int x = int(text.left() * r); x < int((text.right() + 1) * r); ++x)
        ++count[shot.pixel(x, y)];
    const QColor page =
        QColor::fromRgb(std::max_element(count.begin(), count.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                        })->first);
    double strongest = 1;
    for (const auto& [rgb, n] : count)
      strongest = std::max(strongest, Contrast(QColor::fromRgb(rgb), page));
    std::printf("[%s] help link on screen %.2f:1 on %s\n", theme.name, strongest,
                qPrintable(page.name()));
    EXPECT_GE(strongest, 4.5);
    help.Quit();
    Settle();
  }
}

// After a restore from the hidden backups folder, saving opens where the
// user saves (the documents folder, else home), and after a save by choice,
// in that folder; opening still starts in the backups. The open dialog lists
// the backups' names whole, their times in Japanese.
TEST_F(DeskUse, TheSaveDialogOpensWhereTheUserSavesEvenAfterARestore) {
  ASSERT_TRUE(ReadSettingsImage(rig.session.link, rig.session.image));
  std::string kept, error;
  ASSERT_TRUE(rig.kept.backups.Write(rig.session.image, BackupReason::Defaults, {}, kept, error));
  const QString backups = QString::fromStdString(rig.kept.backups.Folder());
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString usual = QDir(documents).exists() ? documents : QDir::homePath();
  TempDir mine;

  QString opened, saved, date;
  int nameWidth = 0, nameNeeds = 0;
  auto restore = [&] {
    const WhenShown choose("FileDialog", [&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      opened = dialog->directory().absolutePath();
      auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
      // The list loads in the background.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return details->model()->rowCount(details->rootIndex()) > 0; }, kWmMs));
      QAbstractItemModel* model = details->model();
      const QModelIndex first = model->index(0, 0, details->rootIndex());
      date = model->index(0, 3, details->rootIndex()).data().toString();
      nameNeeds = details->fontMetrics().horizontalAdvance(first.data().toString());
      (void)QTest::qWaitFor([&] { return details->header()->sectionSize(0) >= nameNeeds; }, 1000);
      nameWidth = details->header()->sectionSize(0);
      dialog->selectFile(QString::fromStdString(kept));
      static_cast<QDialog*>(dialog)->accept();
    });
    const WhenShown cancel("RestoreDiff", [](QWidget* w) { ClickButton(w, "Command2"); });
    main->findChild<QAction*>(QStringLiteral("FILE_RESTORE"))->trigger();
    Settle();
  };
  auto save = [&](const QString& into) {
    const WhenShown choose("FileDialog", [&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      saved = dialog->directory().absolutePath();
      if (into.isEmpty()) {
        static_cast<QDialog*>(dialog)->reject();
        return;
      }
      dialog->selectFile(QDir(into).filePath(QStringLiteral("mine.json")));
      static_cast<QDialog*>(dialog)->accept();
    });
    const WhenShown done("MessageBox", [](QWidget* w) { ClickButton(w, "OK"); });
    main->findChild<QAction*>(QStringLiteral("FILE_SAVE"))->trigger();
    Settle();
  };

  restore();
  EXPECT_EQ(opened, backups);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$"))
                  .match(date)
                  .hasMatch())
      << date.toStdString();
  EXPECT_GE(nameWidth, nameNeeds) << "the names are cut";
  save({});
  EXPECT_EQ(saved, usual);
  EXPECT_NE(saved, backups);

  save(QString::fromStdString(mine.Path().string()));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(mine.File("mine.json"))));
  restore();
  EXPECT_EQ(opened, QString::fromStdString(mine.Path().string()));  // the last folder used
  save({});
  EXPECT_EQ(saved, QString::fromStdString(mine.Path().string()));
}

// Every text a window shows that does not fit where it is drawn: a label
// narrower (or, wrapped, lower) than its text, a check box, option or
// button whose caption runs past its room, a frame's title past the frame,
// a column heading past its column, a multi-line box that needs a scroll
// bar, and a window narrower than its title in the title bar.
std::vector<std::string> CutTexts(QWidget& window) {
  std::vector<std::string> cut;
  auto report = [&](QWidget* w, const QString& text, int needs, int has) {
    cut.push_back(QStringLiteral("%1/%2 \"%3\": needs %4, has %5")
                      .arg(window.objectName(), w->objectName(), text)
                      .arg(needs)
                      .arg(has)
                      .toStdString());
  };
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    const QFontMetrics metrics = w->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
          label->pixmap().isNull() == false)
        continue;
      const QString text = label->text();
      const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                        -label->margin(), -label->margin());
      if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height())
          report(label, text, label->heightForWidth(label->width()), label->height());
      } else {
        const int needs = metrics.boundingRect(QRect(), Qt::TextShowMnemonic, text).width();
        if (needs > room.width()) report(label, text, needs, room.width());
      }
    } else if (auto* box = qobject_cast<QCheckBox*>(w); box || qobject_cast<QRadioButton*>(w)) {
      auto* button = static_cast<QAbstractButton*>(w);
      if (button->text().isEmpty()) continue;
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      const QRect room = button->style()->subElementRect(
          box ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
      const int needs = metrics.horizontalAdvance(QString(button->text()).remove('&'));
      if (needs > room.width()) report(button, button->text(), needs, room.width());
    } else if (auto* push = qobject_cast<QPushButton*>(w)) {
      QStyleOptionButton option;
      option.initFrom(push);
      option.text = push->text();
      const QRect room =
          push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
      const int needs = metrics.horizontalAdvance(QString(push->text()).remove('&'));
      if (needs > room.width()) report(push, push->text(), needs, room.width());
    } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
      if (frame->title().isEmpty()) continue;
      // The title stands a little in from the frame's corner, at least a pixel.
      const int needs = metrics.horizontalAdvance(frame->title()) + 2;
      if (needs > frame->width()) report(frame, frame->title(), needs, frame->width());
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
      const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
      for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) == 0) continue;
        const QString text = header->model()->headerData(i, header->orientation()).toString();
        const int needs = header->fontMetrics().horizontalAdvance(text) + margin;
        if (needs > header->sectionSize(i)) report(header, text, needs, header->sectionSize(i));
      }
    } else if (auto* lines = qobject_cast<QPlainTextEdit*>(w)) {
      // A box needs a scroll bar where its lines are wider or more than it
      // shows.
      const QTextDocument* text = lines->document();
      const int margin = 2 * static_cast<int>(text->documentMargin());
      const QFontMetrics font(text->defaultFont());
      int widest = 0;
      for (const QString& line : lines->toPlainText().split(QLatin1Char('\n')))
        widest = std::max(widest, font.horizontalAdvance(line));
      const QString start = lines->toPlainText().left(12);
      if (widest + margin > lines->viewport()->width())
        report(lines, start, widest + margin, lines->viewport()->width());
      const int tall = text->blockCount() * font.lineSpacing() + margin;
      if (tall > lines->viewport()->height())
        report(lines, start, tall, lines->viewport()->height());
    }
  }
  if (window.isWindow() && !window.windowTitle().isEmpty()) {
    // A title bar's font, its icon and three buttons: the title needs that room.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int needs =
        QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) + kTitleBarRoom;
    if (needs > window.frameGeometry().width())
      report(&window, window.windowTitle(), needs, window.frameGeometry().width());
  }
  return cut;
}

// No text is cut short anywhere, at the scale each CTest entry runs at (1,
// 1.5 and 2): every window, the hints of ポート共通設定 shown, and the open
// dialog's list of backups with its columns.
TEST(DeskText, NoLabelHeaderOrTitleIsNarrowerThanItsText) {
  if (!OnX()) GTEST_SKIP() << "needs an X server and a window manager";
  std::printf("scale %s\n",
              qgetenv("QT_SCALE_FACTOR").isEmpty() ? "1" : qgetenv("QT_SCALE_FACTOR").constData());
  UiRig rig;
  ASSERT_TRUE(ReadSettingsImage(rig.session.link, rig.session.image));
  auto main = std::make_unique<Main>(rig.ctx);
  RegisterDialogs(*main);
  main->show();
  WaitShown(*main);
  std::vector<std::string> cut;
  ForEveryWindow(rig, *main, [&](QWidget& window) {
    if (window.objectName() == QLatin1String("CommDat")) {
      for (const char* hint : {"Text2", "Text3", "Text4"})
        window.findChild<QWidget*>(QLatin1String(hint))->show();
      Settle();
      KeepPicture(window.grab().toImage(), QStringLiteral("hints"), window);
    }
    for (std::string& c : CutTexts(window)) cut.push_back(std::move(c));
  });
  // The open dialog in the backups folder, the list in detail.
  std::string kept, error;
  ASSERT_TRUE(rig.kept.backups.Write(rig.session.image, BackupReason::Defaults, {}, kept, error));
  const WhenShown look("FileDialog", [&](QWidget* w) {
    auto* details = w->findChild<QTreeView*>(QStringLiteral("treeView"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return details->model()->rowCount(details->rootIndex()) > 0; }, kWmMs));
    QTest::qWait(300);
    for (std::string& c : CutTexts(*w)) cut.push_back(std::move(c));
    // Each column's entries, whole.
    QAbstractItemModel* model = details->model();
    for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
      for (int column = 0; column < model->columnCount(details->rootIndex()); ++column) {
        const QModelIndex index = model->index(row, column, details->rootIndex());
        const QString text = index.data().toString();
        if (details->isColumnHidden(column) || text.isEmpty()) continue;
        const int icon = column == 0 ? details->iconSize().width() + 4 : 0;
        const int margins =
            2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
        const int needs = details->fontMetrics().horizontalAdvance(text) + icon + margins;
        const int has = details->header()->sectionSize(column);
        if (needs > has)
          cut.push_back(QStringLiteral("FileDialog/treeView \"%1\": needs %2, has %3")
                            .arg(text)
                            .arg(needs)
                            .arg(has)
                            .toStdString());
      }
    }
    static_cast<QDialog*>(w)->reject();
  });
  main->findChild<QAction*>(QStringLiteral("FILE_RESTORE"))->trigger();
  Settle();
  for (const std::string& c : cut) ADD_FAILURE() << c;
  std::printf("%zu cut texts\n", cut.size());
  rig.session.AdapterMode = kNotConnected;
  main.reset();
  Settle();
}

// Run by its own CTest entry at QT_SCALE_FACTOR=1.5 on a 1280 × 800 screen:
// the port selection (640 × 598 at scale 1) fits the screen's free area,
// frame included, and its OK and ｷｬﾝｾﾙ can be reached; the main window and a
// settings dialog fit as they are.
TEST(DeskScaled, EveryWindowFitsTheScreenWithItsButtonsReachable) {
  if (!OnX()) GTEST_SKIP() << "needs an X server and a window manager";
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  std::printf("screen %dx%d at scale %s: free area %dx%d\n",
              QGuiApplication::primaryScreen()->geometry().width(),
              QGuiApplication::primaryScreen()->geometry().height(),
              qgetenv("QT_SCALE_FACTOR").constData(), free.width(), free.height());
  auto reachable = [&](QWidget& window, const char* button) {
    auto* b = window.findChild<QPushButton*>(QLatin1String(button));
    ASSERT_TRUE(b) << button;
    if (auto* area = window.findChild<QScrollArea*>()) area->ensureWidgetVisible(b);
    Settle();
    const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
    EXPECT_TRUE(free.contains(at)) << button;
    EXPECT_FALSE(b->visibleRegion().isEmpty()) << button;
    // Reached by the mouse: a click there presses it.
    EXPECT_EQ(QApplication::widgetAt(at.center()), b) << button;
  };
  auto fits = [&](QWidget& window) {
    QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry() != window.geometry(), kWmMs);
    QTest::qWait(200);
    const QRect frame = window.frameGeometry();
    std::printf("%s: window %dx%d, frame %dx%d at %d,%d\n", qPrintable(window.objectName()),
                window.width(), window.height(), frame.width(), frame.height(), frame.x(),
                frame.y());
    EXPECT_TRUE(free.contains(frame)) << window.objectName().toStdString();
  };

  ComSel ports(1, PortFailure{}, OverviewOf(RecordedSerialDevices({})));
  ports.show();
  WaitShown(ports);
  fits(ports);
  reachable(ports, "ComSel");
  reachable(ports, "Command2");
  ports.close();

  UiRig rig;
  Main main(rig.ctx);
  RegisterDialogs(main);
  main.show();
  WaitShown(main);
  fits(main);
  reachable(main, "Command10");
  QPointer<ChildDialog> dialog = main.OpenDialog(QStringLiteral("Command5"));
  ASSERT_TRUE(dialog);
  WaitShown(*dialog);
  fits(*dialog);
  reachable(*dialog, "Command2");
  dialog->close();
  QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWmMs);
  rig.session.AdapterMode = kNotConnected;
  main.close();
}

}  // namespace
}  // namespace k58
