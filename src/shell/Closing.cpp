/*
 * Carries the decisions behind closing the main window and restoring defaults, leaving the windows
 * themselves to the callers. Confirmation and the reset are separate calls, so a caller can do
 * work of its own between them.
 */
#include "shell/Closing.h"

#include "image/ReadSettingsImage.h"
#include "shell/ShellTexts.h"
#include "startup/FactoryReset.h"

namespace k58 {

bool CloseMainWindow(Session& session, Messages& messages, HelpViewer& help) {
  if (session.AdapterMode != kNormal) {
    session.port.ClosePort();
    return true;
  }
  switch (messages.Ask(kSaveTitle, kSaveText, Buttons::YesNoCancel)) {
    case Answer::Cancel:
      return false;
    case Answer::Yes:
      // A failed store only shows its box; the break still leads to the port being closed and the
      // window going away.
      if (!session.link.SendCommand("AT$S")) messages.Show(StandardBox::AtCommandError);
      break;
    default:
      break;
  }
  // Reached after Yes and No alike; Cancel has returned with the port still open.
  session.port.ClosePort();
  help.Quit();
  return true;
}

bool ConfirmRestoreDefaults(Session& session, Messages& messages) {
  if (session.AdapterMode == kUpdateIncomplete) {
    messages.Show(StandardBox::UpdateIncomplete);
    return false;
  }
  return messages.Ask(kRestoreTitle, kRestoreText, Buttons::OkCancel) == Answer::Ok;
}

bool RunRestoreDefaults(Session& session, Messages& messages) {
  if (ResetToFactorySettings(session)) {
    messages.Show(StandardBox::AtCommandError);
    return false;
  }
  if (!ReadSettingsImage(session.link, session.image)) {
    messages.Show(StandardBox::DataInitError);
    return false;
  }
  return true;
}

}  // namespace k58
