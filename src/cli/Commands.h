#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "cli/CliTexts.h"
#include "cli/Failures.h"
#include "language/Language.h"

namespace k58::cli {

class CommandHost;

// The options a command takes besides the ones every command takes (--json,
// --port, --device, --trace), as bits of CommandSpec::options.
enum CommandOption : unsigned {
  kDryRun = 1 << 0,
  kNoBackup = 1 << 1,
  kNoStore = 1 << 2,
  kKeepSettings = 1 << 3,
  kClear = 1 << 4,
  kYes = 1 << 5,
  kCsv = 1 << 6,
  kLogRecords = 1 << 7,
  kAll = 1 << 8,
  kAdapter = 1 << 9,  // --adapter KEY
  kWithCharges = 1 << 10,
  kWithHistory = 1 << 11,
};

// One k58ta command: the one place its name is spelled, what it needs, what
// runs it, and its lines in --help. Parsing, the run and the help all read
// this table.
struct CommandSpec {
  std::string_view name;
  bool takesFile = false;       // FILE after the name
  unsigned options = 0;         // CommandOption bits
  bool opensPort = true;        // false: it needs no adapter (ports, backups)
  bool runsUnfinished = false;  // also on an adapter whose last firmware update did not finish
  // What is checked before the port is opened (a file that cannot serve is
  // refused before anything is sent).
  Outcome (*before)(CommandHost& host) = nullptr;
  // The question asked before it changes what no file brings back; with
  // --clear only, for a command that takes --clear.
  std::optional<Msg> asks = std::nullopt;
  // Without a terminal it runs unasked instead of needing --yes: scripts
  // and the Ansible module call it so.
  bool unaskedWithoutTerminal = false;
  Outcome (*run)(CommandHost& host) = nullptr;
  Bilingual help = {};  // its lines under "commands:"
};

std::span<const CommandSpec> Commands();
// The command of that name; nullptr for none.
const CommandSpec* FindCommand(std::string_view name);

}  // namespace k58::cli
