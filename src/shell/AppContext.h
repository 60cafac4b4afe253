#pragma once

#include "history/HistoryFiles.h"
#include "image/Messages.h"
#include "image/Session.h"
#include "settings/AutoBackups.h"
#include "shell/HelpViewer.h"

namespace k58 {

// What every window needs: the shared session, the message boxes, help,
// where the settings are kept before they are overwritten, and where the
// charges and the log read are kept (none: nowhere).
struct AppContext {
  Session& session;
  Messages& messages;
  HelpViewer& help;
  const AutoBackups& backups;
  const history::Keeper* history = nullptr;
};

}  // namespace k58
