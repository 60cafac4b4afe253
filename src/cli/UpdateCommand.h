#pragma once

#include <string>

#include "cli/CommandHost.h"
#include "cli/Document.h"

namespace k58::cli {

// The adapter would find the update file unusable: found before anything
// is sent.
Outcome CheckFirmwareFile(const CliOptions& options, CliSystem& sys);

// k58ta update FILE [--keep-settings]: the automatic backup (from normal
// mode), the transfer as the update window sends it, the wait until the
// adapter answers again, and with --keep-settings the settings the new
// firmware changed written back from that backup, as apply writes them, and
// stored.
Outcome UpdateCommand(CommandHost& host);

// k58ta updates: every update k58ta recorded, newest first.
Outcome UpdatesCommand(CommandHost& host);

// The last recorded update of the host's adapter and the backup that
// --keep-settings would bring back, as info names them on an unfinished
// adapter: the lines for people, or the object for its document.
std::string LastUpdateText(CommandHost& host);
Json LastUpdateObject(CommandHost& host);

}  // namespace k58::cli
