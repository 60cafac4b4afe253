// k58ta show, backup, restore, diff, store and backups: the settings read
// out, kept in a file, written back from one and compared with one, over the
// same Qt-free rows the windows use.
#include <sstream>

#include "cli/CommandHost.h"
#include "cli/Readings.h"
#include "cli/LineSenders.h"
#include "cli/SettingsReport.h"
#include "calls/ShiftJis.h"
#include "image/ReadSettingsImage.h"
#include "settings/SettingsCatalog.h"
#include "settings/FileIo.h"
#include "settings/Restore.h"
#include "settings/SettingsWords.h"
#include "settings/TextTable.h"

namespace k58::cli {

namespace {

using Json = nlohmann::ordered_json;

// The entries a backup file of the image holds: those its firmware has.
std::size_t EntriesOf(const SettingsImage& image) {
  std::size_t count = 0;
  for (const EntryPlace& place : EntryPlaces()) count += ReadOutFills(place.reg, image.RomVersion);
  return count;
}

}  // namespace

int ShowCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  SettingsImage image;
  if (const int code = host.ReadImage(image); code != kExitOk) return code;
  // What else is asked for comes in the same session: one identification,
  // one open port.
  if (options.json) {
    nlohmann::ordered_json document = ShowObject(image);
    if (const int code = ShowGathered(host, &document); code != kExitOk) return code;
    sys.out << DocumentText(document);
    return kExitOk;
  }
  sys.out << ShowTable(image, sys.language);
  return ShowGathered(host, nullptr);
}

int BackupCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  SettingsImage image;
  if (const int code = host.ReadImage(image); code != kExitOk) return code;
  const std::string text = BackupText(image, IsoDate(sys.now()), host.Adapter());
  std::string error;
  NewFile file;
  if (!file.Create(options.file, error) || !file.Commit(text, error))
    return host.Fail(Failure::File, host.Say(Msg::CannotWrite, {options.file, error}));
  // The file holds what the adapter holds, even values a restore would
  // refuse; it is kept, and the run says it is unsound.
  Backup check;
  const std::optional<FileFault> fault = ReadBackup(text, image, check);
  const std::size_t entries = fault ? EntriesOf(image) : check.present.size();
  const std::string warning =
      fault ? host.Say(Msg::BackupWarning,
                       {fault->place + ": " + FaultText(sys.language, *fault), options.file})
            : std::string();
  if (options.json) {
    sys.out << DocumentText({{"file", options.file},
                             {"entryCount", entries},
                             {"version", sjis::ToUtf8(image.Ati3)},
                             {"adapter", AdapterObject(host.Adapter())},
                             {"restorable", !fault},
                             {"error", fault ? ErrorObject(Failure::File, warning) : Json()}});
  } else {
    sys.out << host.Say(Msg::BackupWritten,
                        {options.file, std::to_string(entries), Printable(image.Ati3)})
            << "\n";
  }
  if (!fault) return kExitOk;
  host.Tell(warning);
  return ExitStatus(Failure::File);
}

int RestoreCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  Session& session = host.Line();
  SettingsImage target;
  if (const int code = host.ReadImage(target); code != kExitOk) return code;
  Backup backup;
  if (const int code = host.LoadBackup(target, backup); code != kExitOk) return code;
  // With --json the people's report is not printed at all: one document.
  std::ostringstream quiet;
  std::ostream& report = options.json ? quiet : options.dryRun ? sys.err : sys.out;
  RestoreFacts facts{options.file, &backup, {}, options.dryRun, target.RomVersion, {}};
  if (!options.dryRun && !options.noBackup) {
    if (const int code =
            host.KeepAutoBackup(target, BackupReason::Restore, report, facts.automaticBackup);
        code != kExitOk)
      return code;
  }
  report << host.Say(Msg::RestoreFile, {Printable(backup.ati3), Printable(backup.date)}) << "\n";

  RestoreOutcome outcome;
  int sent = 0;
  if (options.dryRun) {
    PrintedLines printer(options.json ? quiet : sys.out);
    outcome = Restore(backup.image, target, printer);
    sent = printer.count;
  } else {
    const int total = RestoreCommandCount(backup.image, target);
    CountedLines counted(session.link, [&](int done) {
      sent = done;
      host.Progress(host.Say(Msg::Writing, {std::to_string(done), std::to_string(total)}));
    });
    outcome = Restore(backup.image, target, counted);
    host.Progress("");
  }
  // What was sent is told even when a line failed; the document then holds
  // the error too, so that a script finds it where every command puts it.
  const GroupRestore* failed = FailedGroup(outcome);
  const Failure kind = failed ? FailureOf(failed->failure) : Failure::Refused;
  const std::string why = RestoreFailureText(outcome, sys.language, host.Where());
  if (failed) facts.error = ErrorObject(kind, why);
  if (options.json) sys.out << RestoreJson(outcome, facts);
  report << RestoreReport(outcome, target.RomVersion, sys.language, host.Where());
  if (const std::string unwritten = UnwrittenEntries(backup); !unwritten.empty())
    report << host.Say(Msg::RestoreNoDialog, {unwritten}) << "\n";
  if (options.dryRun) {
    report << host.Say(Msg::RestoreDryRun, {std::to_string(sent)}) << "\n";
    return kExitOk;
  }
  if (failed) {
    host.Tell(why);
    return ExitStatus(kind);
  }
  report << host.Say(Msg::RestoreDone, {std::to_string(sent)}) << "\n"
         << host.Say(Msg::RestoreStoreHint) << "\n";
  return kExitOk;
}

int DiffCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  SettingsImage adapter;
  if (const int code = host.ReadImage(adapter); code != kExitOk) return code;
  Backup backup;
  if (const int code = host.LoadBackup(adapter, backup); code != kExitOk) return code;
  if (options.json) {
    int differences = 0;
    sys.out << DiffJson(adapter, backup, differences);
    return differences == 0 ? kExitOk : kExitDifferent;
  }
  const DiffReport report = Diff(adapter, backup, sys.language);
  sys.out << report.text;
  return report.differences == 0 ? kExitOk : kExitDifferent;
}

int StoreCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  Session& session = host.Line();
  if (!session.link.SendCommand("AT$S")) return host.FailCommand("AT$S");
  sys.out << (options.json ? DocumentText({{"stored", true}}) : host.Say(Msg::Stored) + "\n");
  return kExitOk;
}

int BackupsCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  const AutoBackups backups(sys.backupFolder, sys.now);
  std::vector<BackupListing> found;
  std::string error;
  if (!backups.List(found, error))
    return host.Fail(Failure::File, host.Say(Msg::CannotRead, {backups.Folder(), error}));
  if (options.json) {
    sys.out << BackupsJson(backups.Folder(), found);
    return kExitOk;
  }
  if (found.empty()) {
    sys.out << host.Say(Msg::BackupsNone, {backups.Folder()}) << "\n";
    return kExitOk;
  }
  sys.out << BackupsTable(found, sys.language);
  return kExitOk;
}

}  // namespace k58::cli
