#pragma once

#include "image/Messages.h"
#include "image/Session.h"
#include "shell/HelpViewer.h"

namespace k58 {

// Closing the main window: in normal mode asks whether to store the settings
// ("AT$S"), then closes the port and releases help. False when the user
// cancelled and the window must stay open.
bool CloseMainWindow(Session& session, Messages& messages, HelpViewer& help);

// The menu item "初期値に戻す": true when the user confirmed and the reset
// should run (INITIAL is to be shown).
bool ConfirmRestoreDefaults(Session& session, Messages& messages);

// The reset itself, as INITIAL runs it: "AT&F", identification, read-out.
// Shows its own failure box; true when everything succeeded.
bool RunRestoreDefaults(Session& session, Messages& messages);

}  // namespace k58
