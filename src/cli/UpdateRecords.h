#pragma once

#include <string>

#include "cli/CommandHost.h"
#include "cli/Document.h"

namespace k58::cli {

// k58ta updates: every update k58ta recorded, newest first.
Outcome UpdatesCommand(CommandHost& host);

// The last recorded update of the host's adapter and the backup that
// --keep-settings would bring back, as info names them on an unfinished
// adapter: the lines for people, or the object for its document.
std::string LastUpdateText(CommandHost& host);
Json LastUpdateObject(CommandHost& host);

}  // namespace k58::cli
