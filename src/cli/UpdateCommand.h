#pragma once

#include <string>

#include "cli/CommandHost.h"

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

}  // namespace k58::cli
