// One fault per settings dialog, through the window over a real pty: the
// error box once, nothing sent after the fault, AdapterBusy clear, the
// dialog closed and the main window back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "app/Dialogs.h"
#include "dialogs/SettingsDialog.h"
#include "image/ReadSettingsImage.h"
#include "shell/Main.h"
#include "support/HookEventPump.h"
#include "support/RecordingMessages.h"
#include "support/SimLine.h"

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
  AppContext ctx{session, messages, help};
};

constexpr int kFaultyCommand = 3;

TEST(WindowFault, EverySettingsDialogStopsShowsTheBoxOnceAndCloses) {
  std::vector<QString> buttons;
  {
    WindowLine probe;
    Main main(probe.ctx);
    RegisterDialogs(main);
    for (const auto& [button, open] : main.Dialogs()) {
      std::unique_ptr<ChildDialog> dialog(open(probe.ctx, nullptr));
      if (qobject_cast<SettingsDialog*>(dialog.get())) buttons.push_back(button);
    }
  }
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

}  // namespace
}  // namespace k58
