// The main window's two TEL buttons open their dialogs, and registering
// hands the main window back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "TelPortCases.h"
#include "app/Dialogs.h"
#include "dialogs/Ana.h"
#include "image/Session.h"
#include "shell/Main.h"
#include "support/HookEventPump.h"
#include "support/ScriptedDevice.h"
#include "support/TempBackups.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

// Clicks the whole way from the main window to a TEL port dialog and back, once per port, against
// a scripted adapter with stub messages and help. Each pass builds its own session and main
// window, picks the opened dialog out of the top-level widgets and registers with Command1. It
// then checks the first line sent, that no box appeared, and that the main window is visible while
// the dialog is deleted.
struct NoMessages : Messages {
  int shown = 0;
  void Show(StandardBox, int) override { ++shown; }
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::Cancel; }
  void Inform(const std::string&, const std::string&) override {}
};

struct NoHelp : HelpViewer {
  void ShowContext(int) override {}
  void Quit() override {}
};

// The button click hands the test no pointer to the dialog, so the first visible Ana is taken;
// null when none is open.
Ana* OpenAna() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* ana = qobject_cast<Ana*>(w); ana && ana->isVisible()) return ana;
  }
  return nullptr;
}

TEST(AnaFromMain, EachTelButtonOpensItsPortAndRegisteringBringsMainBack) {
  struct Case {
    const char* button;
    int port;
    const char* form;
    const char* firstLine;
  };
  for (const Case c :
       {Case{"Command2", 1, "Ana_A", "AT$A1=0"}, Case{"Command4", 2, "Ana_B", "AT$B1=0"}}) {
    SCOPED_TRACE(c.form);
    VirtualClock clock;
    ScriptedDevice device(clock);
    HookEventPump pump;
    Session session(device, clock, pump);
    NoMessages messages;
    NoHelp help;
    TempBackups kept;
    AppContext ctx{session, messages, help, kept.backups};
    device.Open("/dev/scripted");
    device.responder = [](const std::string&) { return std::string("\r\nOK\r\n"); };
    session.link.VerboseCodes = true;
    session.AdapterMode = kNormal;
    session.image = TelPortCaseImage(c.port, 1.60f, "");

    Main main(ctx);
    RegisterDialogs(main);
    main.show();
    auto* button = main.findChild<QPushButton*>(c.button);
    ASSERT_TRUE(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);

    // QPointer turns null once the dialog is destroyed, so the last check never touches a dead
    // widget.
    QPointer<Ana> dialog = OpenAna();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), c.form);
    EXPECT_EQ(dialog->Port(), c.port);
    QRadioButton* phone = dialog->Controls().Option("Option9", 0);
    QTest::mouseClick(phone, Qt::LeftButton, {}, QPoint(6, phone->height() / 2));
    QTest::mouseClick(dialog->Controls().Button("Command1"), Qt::LeftButton);

    EXPECT_EQ(device.Lines().front(), c.firstLine);
    EXPECT_EQ(messages.shown, 0);
    EXPECT_TRUE(main.isVisible());
    // No event loop runs here, so the closed dialog's deferred deletion has to be delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
  }
}

}  // namespace
}  // namespace k58

int main(int argc, char** argv) {
  // Has to precede QApplication, whose constructor picks the platform; a value already set wins.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
