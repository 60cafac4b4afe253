#pragma once

#include "image/Messages.h"
#include "image/Session.h"
#include "settings/AutoBackups.h"
#include "shell/HelpViewer.h"

namespace k58 {

// What every window needs: the shared session, the message boxes, help, and
// where the settings are kept before they are overwritten.
struct AppContext {
  Session& session;
  Messages& messages;
  HelpViewer& help;
  const AutoBackups& backups;
};

}  // namespace k58
