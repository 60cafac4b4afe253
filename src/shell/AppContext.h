#pragma once

#include "shell/HelpViewer.h"
#include "startup/Messages.h"
#include "startup/Session.h"

namespace k58 {

// What every window needs: the shared session, the message boxes and help.
struct AppContext {
  Session& session;
  Messages& messages;
  HelpViewer& help;
};

}  // namespace k58
