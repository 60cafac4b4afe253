#pragma once

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/Cli.h"
#include "cli/Failures.h"
#include "calls/FailedCommand.h"
#include "image/Session.h"
#include "settings/AdapterId.h"
#include "settings/AutoBackups.h"
#include "settings/BackupFile.h"

namespace k58::cli {

// What a command that works on an identified adapter gets from the run that
// opened the line: the options, the program's streams, the open session (held
// until the run ends) and the run's own ways of reading, failing and keeping
// an automatic backup, so that every command reports alike.
class CommandHost {
 public:
  virtual ~CommandHost() = default;

  virtual const CliOptions& Options() const = 0;
  virtual CliSystem& System() = 0;
  virtual Session& Line() = 0;
  // The adapter the line was opened to, and the port as messages name it.
  virtual const AdapterId& Adapter() const = 0;
  virtual const std::string& Where() const = 0;

  // A note on standard error that ends nothing: what could not be kept, what
  // was left out.
  virtual void Tell(const std::string& message) = 0;
  // The read-out, with its progress line.
  virtual Outcome ReadImage(SettingsImage& image) = 0;
  // The backup file named by the options, read over `base`. The file is read
  // from disk once in a run: the check before the port opens and the use
  // after the read-out see the same text.
  virtual Outcome LoadBackup(const SettingsImage& base, Backup& backup) = 0;
  // The adapter's settings as read, kept in the automatic backups before
  // something overwrites them; its path, told in `report`.
  virtual Outcome KeepAutoBackup(const SettingsImage& image, BackupReason reason,
                                 std::ostream& report, std::string& path) = 0;
  // The progress line on standard error, when that is a terminal; an empty
  // text clears it.
  virtual void Progress(const std::string& text) = 0;

  std::string Say(Msg message, std::initializer_list<std::string_view> args = {}) {
    return Text(System().language, message, args);
  }
  // How `failed` failed: a lost line is lost whatever the link made of it.
  Failure KindOf(const FailedCommand& failed) {
    return Line().port.LineFailed() ? Failure::LineLost : FailureOf(failed.failure);
  }
  std::string FailedText(const FailedCommand& failed) {
    const CommandFailure why =
        Line().port.LineFailed() ? CommandFailure::LineLost : failed.failure;
    return CommandFailedText(System().language, why, failed.wentOut, failed.command, Where());
  }
  // The run ends with `failed`, in its kind and words.
  Outcome Fail(const FailedCommand& failed) {
    return Outcome::Failed(KindOf(failed), FailedText(failed));
  }
  // The link's last command, `command`, failed.
  Outcome FailCommand(const std::string& command) { return Fail(FailedOn(Line().link, command)); }
};

// The commands' own runs, as the commands table names them; each gets the
// host once its adapter is identified (ports and backups need none).
Outcome ShowCommand(CommandHost& host);
Outcome BackupCommand(CommandHost& host);
Outcome RestoreCommand(CommandHost& host);
Outcome DiffCommand(CommandHost& host);
Outcome StoreCommand(CommandHost& host);
Outcome BackupsCommand(CommandHost& host);
// With --clear: read, cleared as the windows clear them, read back.
Outcome ChargesCommand(CommandHost& host);
Outcome LogCommand(CommandHost& host);
Outcome InfoCommand(CommandHost& host);
// The history kept on this machine: months, or the log's records.
Outcome HistoryCommand(CommandHost& host);
Outcome PortsCommand(CommandHost& host);

// k58ta apply FILE: one read-out, then only the dialogs that differ.
Outcome ApplyCommand(CommandHost& host);

// reset, charges --clear and log --clear change what cannot be brought back
// by a file: on a terminal the user is asked first; elsewhere --yes must say
// so. update asks on a terminal too, and elsewhere runs unasked. Done to go
// on (also for every other command).
Outcome ConfirmFirst(CommandHost& host);
// k58ta reset: the automatic backup, then the factory reset and the read-out
// again, as 初期値に戻す.
Outcome ResetCommand(CommandHost& host);

}  // namespace k58::cli
