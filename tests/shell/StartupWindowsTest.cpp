#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "../startup/TempDir.h"
#include "UiRig.h"
#include "link/SerialPort.h"
#include "platform/ComPortOpener.h"
#include "platform/PortDevice.h"
#include "platform/SystemClock.h"
#include "shell/ChildDialog.h"
#include "shell/Fonts.h"
#include "shell/Main.h"
#include "shell/MainStartup.h"
#include "startup/ComSel.h"
#include "startup/Kidou.h"
#include "support/DeviceTree.h"
#include "support/ScopedEnv.h"
#include "support/Ser2net.h"

namespace k58 {
namespace {

// Presses a button of the modal window once it is up.
void PressInModal(const char* button) {
  // The timer fires only when an event loop runs, so this must be called before exec() or
  // LoadMain, never after. The pointer is captured as it is, so the name has to outlive the timer;
  // the callers pass literals. A failed ASSERT leaves only the lambda.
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
    // The object name and the array index must lead to the same button, as other tests here use
    // the array alone.
    ASSERT_EQ(option, dialog.Option[static_cast<std::size_t>(i)]);
    EXPECT_EQ(option->text(), QStringLiteral("COM%1").arg(i + 1));
    EXPECT_EQ(option->accessibleName(), option->text());
    // Option counts from 0 and ports from 1: port 7 checks index 6, COM7, and no other.
    EXPECT_EQ(option->isChecked(), i == 6);
  }
  // COM1 to COM3 down the left column, COM4 to COM6 in the middle.
  EXPECT_EQ(dialog.Option[0]->x(), dialog.Option[2]->x());
  EXPECT_LT(dialog.Option[0]->y(), dialog.Option[1]->y());
  EXPECT_LT(dialog.Option[2]->x(), dialog.Option[3]->x());

  // Index 1 is COM2, hence the 2 expected from ChosenPort() once the press has ended exec().
  dialog.Option[1]->setChecked(true);
  PressInModal("ComSel");
  dialog.exec();
  EXPECT_EQ(dialog.ChosenPort(), 2);
}

// K58TA_COM1 to 9 unset and an empty ports.conf folder, for a test.
struct NoPins {
  // Create this before a test sets a variable of its own, such as K58TA_COM5, or the loop would
  // clear that one too.
  NoPins() {
    for (int n = 1; n <= 9; ++n)
      vars.push_back(std::make_unique<ScopedEnv>("K58TA_COM" + std::to_string(n), nullptr));
  }
  // Declared before `home`, whose initialiser needs the path; members are destroyed in reverse
  // order, so the variable is dealt with before the folder.
  TempDir config;
  ScopedEnv home{"XDG_CONFIG_HOME", config.Path().c_str()};
  std::vector<std::unique_ptr<ScopedEnv>> vars;
};

// The program's own font, whose widths the window is laid out for.
struct ProgramFont {
  ProgramFont() { QApplication::setFont(UiFont(kPGothic, 9)); }
  ~ProgramFont() { QApplication::setFont(saved); }
  // Initialised before the constructor's body runs, so it holds the font in use before UiFont
  // replaced it.
  QFont saved = QApplication::font();
};

// Whether the label shows the text within two seconds, the event loop
// running meanwhile. (QTRY_ macros report to QtTest, which gtest never hears.)
bool Shows(QLabel* label, const QString& text) {
  // Returns as soon as the text matches, so only a failing check takes the full 2000 ms.
  const bool shown = QTest::qWaitFor([&] { return label->text() == text; }, 2000);
  if (!shown) ADD_FAILURE() << label->text().toStdString() << " instead of " << text.toStdString();
  return shown;
}

// EXPECT rather than ASSERT, which cannot be used in a function that returns a value. A missing
// label is recorded and null returned, so check the result before reading through it.
QLabel* Label(QWidget& window, const QString& name) {
  QLabel* label = window.findChild<QLabel*>(name);
  EXPECT_TRUE(label) << name.toStdString();
  return label;
}

// Without hovering, a person reads which device each COM number is, which
// have none, and why the port just searched failed.
TEST(ComSel, NamesEachNumbersDeviceAndWhyThePortFailed) {
  NoPins pins;
  ProgramFont font;
  // Pins COM5 to a path that is not there: its row must still show the path and say that it was
  // not found, unlike COM4 and COM6, which have no device at all.
  ScopedEnv com5("K58TA_COM5", "/tmp/k58ta-not-there");
  DeviceTree tree("pc");
  const SysfsSerialDevices present(tree.Root());
  const PortTable table = MapComPorts(present);
  PortFailure failure;
  failure.problem = PortProblem::NoPermission;
  // The table is indexed by the COM number itself, the dialog's arrays from 0: table[1] and
  // Option[0] are both COM1.
  failure.mapping = table[1];
  failure.error = EACCES;
  failure.facts.exists = true;
  // The failure is filled in by hand, so no real device has to deny access. A character device
  // with mode 0660 and group dialout leads to the advice below, which names that group in its
  // usermod command.
  failure.facts.mode = S_IFCHR | 0660;
  failure.facts.group = "dialout";

  ComSel dialog(1, failure, OverviewOf(present));
  dialog.show();
  const struct {
    const char* description;
    const char* name;
  } rows[] = {
      {"FTDI FT232R USB UART（USB 0403:6001、シリアル番号 A50285BI）",
       "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
      {"STMicroelectronics STM32 Virtual ComPort（USB 0483:5740、シリアル番号 6D8A33A45055）",
       "usb-STMicroelectronics_STM32_Virtual_ComPort_6D8A33A45055-if00"},
      {"内蔵シリアルポート（16550A、I/O 0x3f8）", "/dev/ttyS0"},
      {"（機器なし）", ""},
      {"環境変数 K58TA_COM5 で指定（見つかりません）", "/tmp/k58ta-not-there"},
      {"（機器なし）", ""},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dialog.Label4[i]->text(), QStringLiteral("COM%1").arg(i + 1));
    EXPECT_EQ(dialog.Label5[i]->text(), QString::fromUtf8(rows[i].description));
    EXPECT_EQ(dialog.Label6[i]->text(), QString::fromUtf8(rows[i].name));
    EXPECT_TRUE(dialog.Label5[i]->isVisible());
    // Tests the first character, not the pointer: an empty name, as for COM4 and COM6, means that
    // Label6 must be hidden.
    EXPECT_EQ(dialog.Label6[i]->isVisible(), *rows[i].name != '\0');
    EXPECT_EQ(dialog.Label5[i]->accessibleName(), dialog.Label5[i]->text());
  }
  // The label has room for the last part of the path only; the tooltip gives the whole stable path
  // and the device node it leads to.
  EXPECT_EQ(dialog.Option[0]->toolTip().toStdString(),
            "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n→ /dev/ttyUSB0");
  EXPECT_EQ(dialog.Option[0]->accessibleName(), QStringLiteral("COM1"));
  EXPECT_TRUE(dialog.Option[0]->accessibleDescription().startsWith(QStringLiteral("FTDI FT232R")));

  QLabel* reason = Label(dialog, QStringLiteral("Label3"));
  ASSERT_TRUE(reason);
  EXPECT_EQ(reason->text().toStdString(),
            "COM1（/dev/ttyUSB0）を使う権限がありません。\nsudo usermod -aG dialout $USER "
            "を実行し、ログインし直してください。");
  EXPECT_TRUE(reason->isVisible());
  // In the window's own labels' font, and inside the window.
  EXPECT_EQ(reason->font(), Label(dialog, QStringLiteral("Label1"))->font());
  EXPECT_EQ(dialog.Label5[0]->font(), reason->font());
  EXPECT_TRUE(dialog.rect().contains(reason->geometry()));
  // The reason wraps, so its height must cover what the text needs at the label's actual width, or
  // the last line would be cut off.
  EXPECT_GE(reason->height(), reason->heightForWidth(reason->width()));
  const QWidget* frame2 = dialog.findChild<QWidget*>(QStringLiteral("Frame2"));
  ASSERT_TRUE(frame2);
  EXPECT_TRUE(dialog.rect().contains(frame2->geometry()));
  // The Part's controls are all still there.
  for (const char* name : {"Label1", "Label2", "Frame1", "ComSel", "Command2"})
    EXPECT_TRUE(dialog.findChild<QWidget*>(QLatin1String(name))) << name;
  dialog.close();
}

// How a search that opened the port ended, as PortSearch hands it on.
PortFailure SearchStopped(const PortMapping& mapping, PortProblem problem) {
  PortFailure failure;
  failure.mapping = mapping;
  failure.problem = problem;
  return failure;
}

// A COM number that names a port server's port shows its address, and why
// the server did not serve it, as the search found it.
TEST(ComSel, ShowsANetworkAddressAndWhyItFailed) {
  NoPins pins;
  ProgramFont font;
  const test::ClosedLoopbackPort closed;
  const std::string address = "rfc2217://127.0.0.1:" + std::to_string(closed.Port());
  ScopedEnv com2("K58TA_COM2", address.c_str());
  const RecordedSerialDevices present({});
  const PortTable table = MapComPorts(present);
  const std::string subject = "COM2（" + address + "）";

  // Refused for real: nothing listens on the port.
  PortDevice device;
  SystemClock clock;
  NoEventPump events;
  SerialPort port(device, clock, events);
  ComPortOpener opener;
  opener.SetDevicesPresent(present);
  opener.diagnostics = nullptr;
  opener.SelectPort(2);
  ASSERT_FALSE(port.Open(opener));
  const struct {
    const char* name;
    PortFailure failure;
    std::string reason;
  } rows[] = {
      {"refused", opener.LastAttempt(),
       subject +
           "への接続が拒否されました。\nポートサーバーの起動とポート番号を確認してください。"},
      {"no such host", DiagnoseOpenFailure(table[2], ENXIO),
       subject + "のホストが見つかりません。\nホスト名を確認してください。"},
      {"silent", DiagnoseOpenFailure(table[2], ETIMEDOUT),
       subject + "のホストから応答がありません。\nネットワークとホストを確認してください。"},
      {"no port control", DiagnoseOpenFailure(table[2], EPROTONOSUPPORT),
       subject + "のサーバーがポート制御（RFC "
                 "2217）を拒否しました。\nサーバーの設定を確認してください。"},
      {"another client", DiagnoseOpenFailure(table[2], EBUSY),
       subject + "のサーバーが接続を切りました。\n他のクライアントが使用中か、サーバー側のポートが"
                 "開けません。"},
      {"in the server's words", DiagnoseOpenFailure(table[2], EBUSY, "Port already in use"),
       subject + "のサーバーが接続を切りました。\nサーバーの応答:「Port already in use」"},
      {"a raw port", DiagnoseOpenFailure(table[2], EPROTO),
       subject +
           "に接続しましたが、サーバーが RFC 2217 に対応していません。\n生のバイトを送る"
           "サーバーなら tcp://" +
           address.substr(10) + " で指定してください。"},
      {"no line speed", SearchStopped(table[2], PortProblem::SpeedRefused),
       subject + "のサーバーが回線速度の設定を拒否しました（何も送信していません）。\nサーバーの"
                 "設定を確認してください。"},
      {"sends without pause", SearchStopped(table[2], PortProblem::Chatter),
       subject + "では何かが休みなく送信を続けています。ＴＡではありません。\nＴＡをつないだ"
                 "ポートを選択してください。"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ComSel dialog(2, row.failure, OverviewOf(present));
    dialog.show();
    EXPECT_TRUE(dialog.Option[1]->isChecked());
    EXPECT_EQ(dialog.Label5[1]->text().toStdString(),
              "ネットワーク（RFC 2217）（環境変数 K58TA_COM2 で指定）");
    EXPECT_EQ(dialog.Label6[1]->text().toStdString(), address);
    EXPECT_TRUE(
        dialog.Option[1]->accessibleDescription().endsWith(QString::fromStdString(address)));
    QLabel* reason = Label(dialog, QStringLiteral("Label3"));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->text().toStdString(), row.reason);
    EXPECT_EQ(reason->accessibleName(), reason->text());
    EXPECT_GE(reason->height(), reason->heightForWidth(reason->width()));
    dialog.close();
  }
}

// Plugging a cable in or out while the window is open shows within a second
// or two; udev's stable name may come a little after the device node.
TEST(ComSel, FollowsCablesPluggedInAndOutWhileOpen) {
  NoPins pins;
  ProgramFont font;
  const struct {
    const char* tree;
    bool lateStableName;
  } cases[] = {{"vm", false}, {"pc", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    DeviceTree tree(c.tree);
    const SysfsSerialDevices present(tree.Root());
    ComSel dialog(1, PortFailure{}, OverviewOf(present));
    dialog.show();
    // The pc tree has three devices, so `at` is 3, which is COM4; the vm tree has none, so it is
    // 0, COM1.
    const std::size_t at = present.Find().size();  // the first number without a device
    EXPECT_EQ(dialog.Label5[at]->text(), QStringLiteral("（機器なし）"));

    UsbCable cable = ProlificCable("1-1", "ttyUSB1");
    // Kept aside because the late case clears the cable's own copy before plugging it in, and
    // needs the name again for the link.
    const std::string stableName = cable.stableName;
    if (c.lateStableName) cable.stableName.clear();
    tree.Plug(cable);
    const QString prolific =
        QStringLiteral("Prolific Technology Inc. USB-Serial Controller（USB 067b:2303）");
    if (c.lateStableName) {
      // Without its stable name it comes after the cables that have one.
      EXPECT_TRUE(Shows(dialog.Label5[2], prolific));
      EXPECT_EQ(dialog.Label6[2]->text(), QStringLiteral("/dev/ttyUSB1"));
      tree.Link("/dev/serial/by-id/" + stableName, "../../ttyUSB1");
      // Gives the cable its name back, so that Unplug is handed the cable as it now stands, link
      // included.
      cable.stableName = stableName;
    }
    // By its stable name it sorts after the FTDI cable and before the STM32.
    const std::size_t place = c.lateStableName ? 1 : 0;
    // Waits for the dialog to refresh by itself; the description can then be read without a second
    // wait. In the pc tree the cable moves from index 2 to index 1.
    EXPECT_TRUE(Shows(dialog.Label6[place], QString::fromStdString(stableName)));
    EXPECT_EQ(dialog.Label5[place]->text(), prolific);
    tree.Unplug(cable);
    // One device fewer frees the last number taken: in the pc tree four devices become three, and
    // index 3 is empty again.
    EXPECT_TRUE(Shows(dialog.Label5[at], QStringLiteral("（機器なし）")));
    dialog.close();
  }
}

// The line above the list says what the list shows: the number that had no
// device says so until a cable brings one, and then that it can be searched.
TEST(ComSel, TheReasonAboveTheListFollowsTheList) {
  NoPins pins;
  ProgramFont font;
  DeviceTree tree("vm");
  const SysfsSerialDevices present(tree.Root());
  const std::size_t at = present.Find().size();  // the first number without a device
  PortFailure failure;
  failure.problem = PortProblem::NoDevice;
  failure.mapping = MapComPorts(present)[at + 1];
  ComSel dialog(static_cast<int>(at + 1), failure, OverviewOf(present));
  dialog.show();
  QLabel* reason = Label(dialog, QStringLiteral("Label3"));
  ASSERT_TRUE(reason);
  const QString lacking = QString::fromStdString(FailureText(failure));
  EXPECT_EQ(reason->text(), lacking);

  UsbCable cable = ProlificCable("1-1", "ttyUSB1");
  tree.Plug(cable);
  const QString connected = QStringLiteral("COM%1 に機器がつながりました").arg(at + 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return reason->text().startsWith(connected); }, 2000))
      << reason->text().toStdString();
  EXPECT_FALSE(reason->text().contains(QStringLiteral("ありません")));
  EXPECT_EQ(reason->accessibleName(), reason->text());
  tree.Unplug(cable);
  EXPECT_TRUE(Shows(reason, lacking));
  dialog.close();
}

// A device path named by K58TA_COMn or ports.conf lies outside the folders
// the device list watches; the window follows it there too, even when its
// folder (a by-id folder before the first cable) comes only with it.
TEST(ComSel, FollowsADevicePathNamedOutsideTheWatchedFolders) {
  NoPins pins;
  ProgramFont font;
  TempDir named;
  const std::string byEnvironment = (named.Path() / "later" / "by-id" / "adapter").string();
  const std::string byFile = (named.Path() / "ttyNamed").string();
  ScopedEnv com2("K58TA_COM2", byEnvironment.c_str());
  std::filesystem::create_directories(pins.config.Path() / "k58ta");
  TempDir::Write((pins.config.Path() / "k58ta").string() + "/ports.conf", "COM3=" + byFile + "\n");
  const RecordedSerialDevices present({});
  ComSel dialog(1, PortFailure{}, OverviewOf(present));
  dialog.show();
  EXPECT_EQ(dialog.Label5[1]->text(),
            QStringLiteral("環境変数 K58TA_COM2 で指定（見つかりません）"));
  EXPECT_EQ(dialog.Label5[2]->text(), QStringLiteral("ports.conf で指定（見つかりません）"));

  std::filesystem::create_directories(named.Path() / "later" / "by-id");
  TempDir::Write(byEnvironment, "");
  TempDir::Write(byFile, "");
  EXPECT_TRUE(Shows(dialog.Label5[1], QStringLiteral("環境変数 K58TA_COM2 で指定")));
  EXPECT_TRUE(Shows(dialog.Label5[2], QStringLiteral("ports.conf で指定")));
  std::filesystem::remove(byFile);
  EXPECT_TRUE(Shows(dialog.Label5[2], QStringLiteral("ports.conf で指定（見つかりません）")));
  dialog.close();
}

TEST(Kidou, ShowsItsMessage) {
  Kidou splash;
  EXPECT_EQ(splash.objectName(), QStringLiteral("KIDOU"));
  EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
            QStringLiteral("プログラムを起動中です．．．"));
}

// An adapter that can only be updated still counts as a successful start: LoadMain returns true,
// and the buttons left enabled let the user update or leave.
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
  // Comparing the whole list also rules out a second box.
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::UpdateIncomplete});
  EXPECT_FALSE(main.findChild<QPushButton*>(QStringLiteral("Command1"))->isEnabled());
  EXPECT_TRUE(main.findChild<QPushButton*>(QStringLiteral("Command8"))->isEnabled());
  EXPECT_TRUE(main.findChild<QPushButton*>(QStringLiteral("Command10"))->isEnabled());
  // The splash may still exist as an object, but it must no longer be on screen.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->objectName() == QStringLiteral("KIDOU") && w->isVisible());
  main.close();
}

// A COM number without a device fails at once, and the port selection says so.
TEST(LoadMain, APortWithoutADeviceFailsAtOnceAndThePortSelectionSaysWhy) {
  NoPins pins;
  UiRig rig;
  rig.device.Close();
  const SysfsSerialDevices nothing(DeviceTree::Recorded("vm"));
  rig.session.opener.SetDevicesPresent(nothing);
  TempDir dir;
  Main main(rig.ctx);
  QString reason;
  QTimer::singleShot(0, [&reason] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_TRUE(modal);
    reason = modal->findChild<QLabel*>(QStringLiteral("Label3"))->text();
    modal->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
  });
  const double before = rig.clock.Elapsed();
  const int opened = rig.device.OpenCount();
  EXPECT_FALSE(LoadMain(main, dir.File("COMPORT.DAT")));
  EXPECT_EQ(reason.toStdString(),
            "COM1 には機器がありません。\nUSB シリアルケーブルをつなぐと、下の一覧に現れます。");
  EXPECT_EQ(rig.device.OpenCount(), opened);
  EXPECT_TRUE(rig.device.Lines().empty());
  EXPECT_EQ(rig.clock.Elapsed(), before);
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::PortError});
}

TEST(LoadMain, CancelInThePortSelectionEndsWithoutFurtherMessages) {
  UiRig rig;
  rig.device.Close();
  // Makes opening fail in the device itself, whereas the test above never gets as far as opening.
  rig.device.FailOpen = true;
  TempDir dir;
  Main main(rig.ctx);
  PressInModal("Command2");
  EXPECT_FALSE(LoadMain(main, dir.File("COMPORT.DAT")));
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::PortError});
  EXPECT_EQ(rig.session.AdapterMode, kNotConnected);
  EXPECT_FALSE(main.isVisible());
  // No window at all may stay visible, the splash and the port selection included.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

}  // namespace
}  // namespace k58
