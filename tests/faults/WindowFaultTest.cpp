// One fault per settings dialog and per data display sequence, through the
// window over a real pty: the error box once, nothing sent after the fault,
// AdapterBusy clear, and the window closed or closable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <map>

#include "../shell/RealBoxes.h"
#include "app/Dialogs.h"
#include "dialogs/SettingsDialog.h"
#include "display/Dsp_Main.h"
#include "image/ReadSettingsImage.h"
#include "shell/Main.h"
#include "support/HookEventPump.h"
#include "support/RecordingMessages.h"
#include "support/SimLine.h"
#include "support/TempBackups.h"

namespace k58 {
namespace {

enum class WireFault { Error, Garbled, Vanished };

// The adapter on a pty, with a pump that can pull the cable between lines.
struct WindowLine {
  WindowLine() {
    EXPECT_TRUE(server.Start());
    EXPECT_TRUE(device.Open(server.SlavePath()));
    EXPECT_TRUE(session.port.PreparePort());
    EXPECT_TRUE(session.port.SetPortSpeed(230400));
    session.link.EchoOn = true;
    session.link.VerboseCodes = true;
    session.AdapterMode = kNormal;
    EXPECT_TRUE(ReadSettingsImage(session.link, session.image));
    server.ClearTranscript();
  }
  ~WindowLine() { session.port.ClosePort(); }

  sim::SimServer server{sim::SimConfig{}};
  TermiosDevice device;
  UnpausedClock clock;
  HookEventPump pump;
  Session session{device, clock, pump};
  RecordingMessages messages;
  RecordingHelp help;
  TempBackups kept;
  AppContext ctx{session, messages, help, kept.backups};
};

constexpr int kFaultyCommand = 3;
const std::vector<WireFault> kWireFaults = {WireFault::Error, WireFault::Garbled,
                                            WireFault::Vanished};

// The main window's buttons that open a settings dialog, with its form name.
std::vector<std::pair<QString, QString>> SettingsDialogButtons() {
  std::vector<std::pair<QString, QString>> buttons;
  WindowLine probe;
  Main main(probe.ctx);
  RegisterDialogs(main);
  for (const auto& [button, open] : main.Dialogs()) {
    std::unique_ptr<ChildDialog> dialog(open(probe.ctx, nullptr));
    if (qobject_cast<SettingsDialog*>(dialog.get()))
      buttons.emplace_back(button, dialog->objectName());
  }
  return buttons;
}

QPushButton* RegisterButton(QWidget* dialog) {
  for (auto* button : dialog->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("登録")) return button;
  return nullptr;
}

TEST(WindowFault, EverySettingsDialogStopsShowsTheBoxOnceAndCloses) {
  std::vector<QString> buttons;
  for (const auto& [button, form] : SettingsDialogButtons()) buttons.push_back(button);
  ASSERT_FALSE(buttons.empty());
  for (const QString& button : buttons) {
    for (WireFault fault : {WireFault::Error, WireFault::Garbled, WireFault::Vanished}) {
      SCOPED_TRACE(button.toStdString() + " fault " + std::to_string(static_cast<int>(fault)));
      WindowLine line;
      sim::SimConfig config = line.server.Config();
      if (fault == WireFault::Error)
        config.faults.push_back({"AT*", sim::Fault::Action::Error, kFaultyCommand});
      if (fault == WireFault::Garbled)
        config.faults.push_back(
            {"AT*", sim::Fault::Action::Garbage, kFaultyCommand, "\r\n\x85+q\r\nOK\r\n"});
      line.server.Reconfigure(config);
      // The pump runs once before each line (it counted the read-out's lines
      // too): before the faulty one, pull the cable.
      int firstPass = 0;
      if (fault == WireFault::Vanished) {
        line.pump.hook = [&](int pass) {
          if (firstPass == 0) firstPass = pass;
          if (pass - firstPass + 1 == kFaultyCommand) line.server.Vanish();
        };
      }
      Main main(line.ctx);
      RegisterDialogs(main);
      main.show();
      QPointer<ChildDialog> dialog = main.OpenDialog(button);
      auto* settings = qobject_cast<SettingsDialog*>(dialog.data());
      ASSERT_NE(settings, nullptr);

      settings->Register();
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

      EXPECT_EQ(line.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
      const std::size_t heard = line.server.Transcript().size();
      if (fault == WireFault::Vanished) {
        EXPECT_EQ(heard, static_cast<std::size_t>(kFaultyCommand - 1));
      } else {
        EXPECT_EQ(heard, static_cast<std::size_t>(kFaultyCommand));
      }
      EXPECT_FALSE(line.session.AdapterBusy);
      EXPECT_TRUE(dialog.isNull());
      EXPECT_TRUE(main.isVisible());
    }
  }
}

// The same with the program's real boxes, each answered by a mouse click
// while the dialog's buttons are greyed behind it, inside the application's
// own loop: the main window comes back, and nothing takes the box's close for
// the end of the program. The two dialogs that check their input first stay
// open after "入力ｴﾗｰ", usable, and register once the input is mended.
TEST(WindowFault, SettingsDialogsAnsweredWithRealBoxesGiveTheMainWindowBack) {
  const std::vector<std::pair<QString, QString>> dialogs = SettingsDialogButtons();
  ASSERT_FALSE(dialogs.empty());
  // The dialog, the field left empty and the one that needs it.
  const std::map<QString, std::pair<const char*, const char*>> inputChecks = {
      {QStringLiteral("TEL12Comm"), {"Text3(0)", "Text4(0)"}},
      {QStringLiteral("Tan_A"), {"Text1(0)", "Text2(0)"}},
  };
  for (const auto& [button, form] : dialogs) {
    const auto check = inputChecks.find(form);
    for (bool badInput : {false, true}) {
      if (badInput && check == inputChecks.end()) continue;
      SCOPED_TRACE(form.toStdString() + (badInput ? " with bad input" : " with a command error"));
      WindowLine line;
      sim::SimConfig config = line.server.Config();
      if (!badInput) config.faults.push_back({"AT*", sim::Fault::Action::Error, kFaultyCommand});
      line.server.Reconfigure(config);
      RealBoxClicker boxes({"OK"});
      AppContext ctx{line.session, boxes.messages, line.help, line.kept.backups};
      // The link lets the window system's events run before each line.
      line.pump.hook = [](int) { QApplication::processEvents(); };
      Main main(ctx);
      RegisterDialogs(main);
      main.show();
      QPointer<ChildDialog> dialog;
      RunInApplicationLoop([&] {
        dialog = main.OpenDialog(button);
        ASSERT_TRUE(dialog);
        ActivateWindow(dialog);
        auto* settings = qobject_cast<SettingsDialog*>(dialog.data());
        if (badInput) {
          settings->Controls().SetText(check->second.first, "");
          settings->Controls().SetText(check->second.second, "12");
        }
        QTest::mouseClick(RegisterButton(dialog), Qt::LeftButton);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        if (badInput && dialog) {
          // Still open and usable: mend the entry and register.
          EXPECT_TRUE(dialog->isVisible());
          EXPECT_TRUE(line.server.Transcript().empty());
          EXPECT_TRUE(RegisterButton(dialog)->isEnabled());
          ActivateWindow(dialog);
          settings->Controls().SetText(check->second.second, "");
          QTest::mouseClick(RegisterButton(dialog), Qt::LeftButton);
          for (int i = 0; i < 3; ++i) QApplication::processEvents();
        }
      });
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      std::string seen;
      for (const auto& box : boxes.seen) seen += box.text + "|";
      EXPECT_EQ(seen, badInput ? "入力ｴﾗｰ|" : "ATｺﾏﾝﾄﾞｴﾗｰ|");
      EXPECT_FALSE(line.session.AdapterBusy);
      EXPECT_TRUE(dialog.isNull());
      EXPECT_TRUE(main.isVisible());
      if (badInput) {
        EXPECT_FALSE(line.server.Transcript().empty());
      }
    }
  }
}

// The data displays: Kakin's and Kousin's reading on opening and their
// clearing, each with the fault on one command.
TEST(WindowFault, EveryDisplaySequenceStopsShowsTheBoxOnceAndCanBeClosed) {
  const struct {
    const char* button;              // the menu's
    bool clear;                      // the fault comes while clearing, not opening
    const char* faulty;              // the command that meets the fault
    std::vector<std::string> heard;  // up to and including it
    std::vector<WireFault> faults;
  } sequences[] = {
      {"Command2",
       false,
       "AT\\C10",
       {"AT\\Y0", "AT\\Y1", "AT\\Y2", "AT\\C00", "AT\\C10"},
       kWireFaults},
      {"Command2", true, "AT\\C21", {"AT\\C11", "AT\\C21"}, kWireFaults},
      // The log is free text: an answer whose echo and final code are
      // intact is shown whatever it holds (noise before the echo fails, as
      // the in-memory matrix shows).
      {"Command3", false, "AT\\H0", {"AT\\H0"}, {WireFault::Error, WireFault::Vanished}},
      {"Command3", true, "AT%Z", {"AT%Z"}, kWireFaults},
  };
  for (const auto& sequence : sequences) {
    for (WireFault fault : sequence.faults) {
      SCOPED_TRACE(std::string(sequence.faulty) + " fault " +
                   std::to_string(static_cast<int>(fault)));
      WindowLine line;
      sim::SimConfig config = line.server.Config();
      if (fault == WireFault::Error)
        config.faults.push_back({sequence.faulty, sim::Fault::Action::Error});
      if (fault == WireFault::Garbled)
        config.faults.push_back(
            {sequence.faulty, sim::Fault::Action::Garbage, 0, "\r\n\x85+q\r\nOK\r\n"});
      line.server.Reconfigure(config);
      Main main(line.ctx);
      RegisterDialogs(main);
      main.show();
      QPointer<ChildDialog> menuWindow = main.OpenDialog(QStringLiteral("Command7"));
      auto* menu = qobject_cast<Dsp_Main*>(menuWindow.data());
      ASSERT_NE(menu, nullptr);
      // The pump runs once before each line: the cable goes just before the
      // faulty one. Transcripts count from the start of the sequence.
      const auto pullBeforeFaulty = [&](int) {
        if (fault == WireFault::Vanished &&
            line.server.Transcript().size() + 1 == sequence.heard.size())
          line.server.Vanish();
      };
      QPointer<ChildDialog> display;
      if (sequence.clear) {
        display = menu->OpenChild(QLatin1String(sequence.button));
        ASSERT_TRUE(display);
        line.server.ClearTranscript();
        line.pump.hook = pullBeforeFaulty;
        line.messages.answers.push_back(Answer::Ok);
        display->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
      } else {
        line.pump.hook = pullBeforeFaulty;
        display = menu->OpenChild(QLatin1String(sequence.button));
        ASSERT_TRUE(display);
      }
      QApplication::processEvents();

      EXPECT_EQ(line.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
      std::vector<std::string> expected = sequence.heard;
      if (fault == WireFault::Vanished) expected.pop_back();
      EXPECT_EQ(line.server.Transcript(), expected);
      EXPECT_FALSE(line.session.AdapterBusy);
      EXPECT_TRUE(display->findChild<QPushButton*>(QStringLiteral("Command1"))->isEnabled());
      EXPECT_TRUE(display->close());
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(display.isNull());
      delete menuWindow.data();
    }
  }
}

}  // namespace
}  // namespace k58
