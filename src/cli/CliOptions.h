#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CliTexts.h"

namespace k58::cli {

// What the k58ta command line asks for.
struct CliOptions {
  std::string command;        // the name of one of Commands()
  std::string file;           // of backup, restore, apply, diff and update
  bool json = false;          // --json: one JSON document on standard output
  bool dryRun = false;        // restore and apply --dry-run
  bool noBackup = false;      // restore and apply --no-backup
  bool noStore = false;       // apply --no-store
  bool clear = false;         // charges and log --clear
  bool yes = false;           // --yes: reset, the clearing and update without asking
  bool keepSettings = false;  // update --keep-settings
  bool csv = false;           // history --csv: comma-separated values
  bool logRecords = false;    // history --log: the kept log records; show --log: the log too
  bool withCharges = false;   // show --charges: the charges too, in the same session
  bool withHistory = false;   // show --history: the months kept on this machine too
  bool all = false;           // history --all: every adapter with a history here
  std::string adapter;        // history --adapter KEY
  std::optional<int> port;
  std::optional<int> speed;  // --speed: the one line speed tried
  std::string device;
  std::string trace;
  bool help = false;
  bool version = false;  // --version
};

// Parses the arguments after the program name; false with a message in the
// user's language for anything it does not understand.
bool ParseCliOptions(const std::vector<std::string>& args, Language language, CliOptions& options,
                     std::string& error);

}  // namespace k58::cli
