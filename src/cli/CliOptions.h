#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CliTexts.h"

namespace k58::cli {

// What the k58ta command line asks for.
struct CliOptions {
  std::string command;    // show, backup, restore, diff, store, charges, log, info or backups
  std::string file;       // of backup, restore and diff
  bool json = false;      // show --json
  bool dryRun = false;    // restore --dry-run
  bool noBackup = false;  // restore --no-backup
  std::optional<int> port;
  std::string device;
  std::string trace;
  bool help = false;
};

// Parses the arguments after the program name; false with a message in the
// user's language for anything it does not understand.
bool ParseCliOptions(const std::vector<std::string>& args, Language language, CliOptions& options,
                     std::string& error);

}  // namespace k58::cli
