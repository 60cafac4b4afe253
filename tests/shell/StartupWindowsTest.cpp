#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>

#include "../startup/TempDir.h"
#include "UiRig.h"
#include "shell/ChildDialog.h"
#include "shell/Main.h"
#include "shell/MainStartup.h"
#include "startup/ComSel.h"
#include "startup/Kidou.h"
#include "support/ScopedEnv.h"

namespace k58 {
namespace {

// Presses a button of the modal window once it is up.
void PressInModal(const char* button) {
  QTimer::singleShot(0, [button] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_TRUE(modal);
    modal->findChild<QPushButton*>(QLatin1String(button))->click();
  });
}

TEST(ComSel, OffersTheCurrentPortAndReturnsTheChoice) {
  ComSel dialog(7);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("通信ﾎﾟｰﾄ選択"));
  for (int i = 0; i < 9; ++i) {
    QRadioButton* option = dialog.findChild<QRadioButton*>(QStringLiteral("Option(%1)").arg(i));
    ASSERT_EQ(option, dialog.Option[static_cast<std::size_t>(i)]);
    EXPECT_EQ(option->text(), QStringLiteral("COM%1").arg(i + 1));
    EXPECT_EQ(option->accessibleName(), option->text());
    EXPECT_EQ(option->isChecked(), i == 6);
  }
  // COM1 to COM3 down the left column, COM4 to COM6 in the middle.
  EXPECT_EQ(dialog.Option[0]->x(), dialog.Option[2]->x());
  EXPECT_LT(dialog.Option[0]->y(), dialog.Option[1]->y());
  EXPECT_LT(dialog.Option[2]->x(), dialog.Option[3]->x());

  dialog.Option[1]->setChecked(true);
  PressInModal("ComSel");
  dialog.exec();
  EXPECT_EQ(dialog.ChosenPort(), 2);
}

// Beside each COM number, as its tool tip and accessible description, the
// device it stands for: so a person can tell which one is their USB cable.
TEST(ComSel, EachPortShowsTheDeviceItStandsFor) {
  TempDir dir;
  const std::string device = dir.File("ttyUSB0");
  TempDir::Write(device, "");
  const std::string stableName = dir.File("usb-cable-if00-port0");
  std::filesystem::create_symlink(device, stableName);
  const std::string missing = dir.File("ttyUSB9");
  std::filesystem::create_directories(dir.Path() / "k58ta");
  TempDir::Write(dir.File("k58ta/ports.conf"), "COM3=" + missing + "\n");
  ScopedEnv config("XDG_CONFIG_HOME", dir.Path().c_str());
  ScopedEnv com1("K58TA_COM1", stableName.c_str());
  ScopedEnv com2("K58TA_COM2", device.c_str());
  ScopedEnv com3("K58TA_COM3", nullptr);
  ScopedEnv com9("K58TA_COM9", nullptr);

  ComSel dialog(1);
  const QString q1 = QString::fromStdString(stableName);
  const QString q2 = QString::fromStdString(device);
  const QString q3 = QString::fromStdString(missing);
  EXPECT_EQ(dialog.Option[0]->toolTip(), q1 + QStringLiteral("\n→ ") + q2);
  EXPECT_EQ(dialog.Option[0]->accessibleDescription(), q1 + QStringLiteral(" → ") + q2);
  EXPECT_EQ(dialog.Option[1]->toolTip(), q2);
  EXPECT_EQ(dialog.Option[2]->toolTip(), q3 + QStringLiteral("\n（デバイスがありません）"));
  EXPECT_TRUE(dialog.Option[8]->toolTip().startsWith(QStringLiteral("/dev/ttyS8")));
  EXPECT_EQ(dialog.Option[0]->accessibleName(), QStringLiteral("COM1"));
}

TEST(ComSel, CancelGivesZeroAndTheCloseBoxKeepsThePort) {
  PressInModal("Command2");
  EXPECT_EQ(ComSel::Choose(4), 0);
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(ComSel::Choose(4), 4);
}

TEST(Kidou, ShowsItsMessage) {
  Kidou splash;
  EXPECT_EQ(splash.objectName(), QStringLiteral("KIDOU"));
  EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
            QStringLiteral("プログラムを起動中です．．．"));
}

TEST(LoadMain, UpdateOnlyAdapterLeavesOnlyUpdateAndExitWithOneBox) {
  UiRig rig(Adapter(115200, true, true, "0.00"));
  rig.device.Close();
  TempDir dir;
  Main main(rig.ctx);
  main.RegisterDialog(QStringLiteral("Command1"), [](AppContext& c, QWidget* p) {
    return new ChildDialog(c, p, QStringLiteral("CommDat"), QString(), 2,
                           QStringLiteral("HELP_COMMDAT"), true);
  });
  main.RegisterDialog(QStringLiteral("Command8"), [](AppContext& c, QWidget* p) {
    return new ChildDialog(c, p, QStringLiteral("DLOAD"), QString(), 10,
                           QStringLiteral("HELP_DLOAD"), false);
  });
  EXPECT_TRUE(LoadMain(main, dir.File("COMPORT.DAT")));
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::UpdateIncomplete});
  EXPECT_FALSE(main.findChild<QPushButton*>(QStringLiteral("Command1"))->isEnabled());
  EXPECT_TRUE(main.findChild<QPushButton*>(QStringLiteral("Command8"))->isEnabled());
  EXPECT_TRUE(main.findChild<QPushButton*>(QStringLiteral("Command10"))->isEnabled());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->objectName() == QStringLiteral("KIDOU") && w->isVisible());
  main.close();
}

TEST(LoadMain, CancelInThePortSelectionEndsWithoutFurtherMessages) {
  UiRig rig;
  rig.device.Close();
  rig.device.FailOpen = true;
  TempDir dir;
  Main main(rig.ctx);
  PressInModal("Command2");
  EXPECT_FALSE(LoadMain(main, dir.File("COMPORT.DAT")));
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::PortError});
  EXPECT_EQ(rig.session.AdapterMode, kNotConnected);
  EXPECT_FALSE(main.isVisible());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

}  // namespace
}  // namespace k58
