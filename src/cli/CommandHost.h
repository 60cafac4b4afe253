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

  // Says the failure on standard error and, with --json, as the error
  // document; returns its exit status.
  virtual int Fail(Failure kind, const std::string& message) = 0;
  // Only on standard error, for a failure whose document says it itself.
  virtual void Tell(const std::string& message) = 0;
  // The link's last command failed: its kind, and Fail with its words.
  virtual Failure CommandKind() const = 0;
  virtual int FailCommand(const std::string& command) = 0;
  virtual int Fail(FailedCommand failed) = 0;
  // The read-out, with its progress line; kExitOk or the failure's code.
  virtual int ReadImage(SettingsImage& image) = 0;
  // The backup file named by the options, read over `base`.
  virtual int LoadBackup(const SettingsImage& base, Backup& backup) = 0;
  // The adapter's settings as read, kept in the automatic backups before
  // something overwrites them; its path, told in `report`.
  virtual int KeepAutoBackup(const SettingsImage& image, BackupReason reason, std::ostream& report,
                             std::string& path) = 0;
  // The progress line on standard error, when that is a terminal; an empty
  // text clears it.
  virtual void Progress(const std::string& text) = 0;

  std::string Say(Msg message, std::initializer_list<std::string_view> args = {}) {
    return Text(System().language, message, args);
  }
  // How `failed` failed, as Fail(FailedCommand) says it: a lost line is
  // lost whatever the link made of it.
  Failure KindOf(const FailedCommand& failed) {
    return Line().port.LineFailed() ? Failure::LineLost : FailureOf(failed.failure);
  }
  std::string FailedText(const FailedCommand& failed) {
    const CommandFailure why =
        Line().port.LineFailed() ? CommandFailure::LineLost : failed.failure;
    return CommandFailedText(System().language, why, failed.wentOut, failed.command, Where());
  }
};

// The commands' own runs, as the commands table names them; each gets the
// host once its adapter is identified (ports and backups need none).
int ShowCommand(CommandHost& host);
int BackupCommand(CommandHost& host);
int RestoreCommand(CommandHost& host);
int DiffCommand(CommandHost& host);
int StoreCommand(CommandHost& host);
int BackupsCommand(CommandHost& host);
// With --clear: read, cleared as the windows clear them, read back.
int ChargesCommand(CommandHost& host);
int LogCommand(CommandHost& host);
int InfoCommand(CommandHost& host);
// The history kept on this machine: months, or the log's records.
int HistoryCommand(CommandHost& host);
int PortsCommand(CommandHost& host);

// k58ta apply FILE: one read-out, then only the dialogs that differ.
int ApplyCommand(CommandHost& host);

// reset, charges --clear and log --clear change what cannot be brought back
// by a file: on a terminal the user is asked first; elsewhere --yes must say
// so. update asks on a terminal too, and elsewhere runs unasked. The exit
// status when the command is not to run; nullopt to go on (also for every
// other command).
std::optional<int> ConfirmFirst(CommandHost& host);
// k58ta reset: the automatic backup, then the factory reset and the read-out
// again, as 初期値に戻す.
int ResetCommand(CommandHost& host);

}  // namespace k58::cli
