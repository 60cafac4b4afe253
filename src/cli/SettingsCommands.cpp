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

// The entries a backup file of the image holds: those its firmware has.
std::size_t EntriesOf(const SettingsImage& image) {
  std::size_t count = 0;
  // Each place adds one when this firmware's read-out fills its register, so the sum depends on
  // the firmware version and not on the values.
  for (const EntryPlace& place : EntryPlaces()) count += ReadOutFills(place.reg, image.RomVersion);
  return count;
}

}  // namespace

Outcome ShowCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  SettingsImage image;
  if (Outcome read = host.ReadImage(image); !read) return read;
  // What else is asked for comes in the same session: one identification,
  // one open port.
  if (options.json) {
    // The document is printed only once everything is gathered, so a failure in the charges or the
    // log leaves no half document on the output.
    Json document = ShowObject(image);
    if (Outcome gathered = ShowGathered(host, &document); !gathered) return gathered;
    sys.out << DocumentText(document);
    return Outcome::Done();
  }
  // As text the settings go out first, so they are already printed if the gathering after them
  // fails.
  sys.out << ShowTable(image, sys.language);
  return ShowGathered(host, nullptr);
}

Outcome BackupCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  SettingsImage image;
  if (Outcome read = host.ReadImage(image); !read) return read;
  // The text is complete before the file is created, so a failed read-out touches no file.
  const std::string text = BackupText(image, IsoDate(sys.now()), host.Adapter());
  std::string error;
  NewFile file;
  if (!file.Create(options.file, error) || !file.Commit(text, error))
    return Outcome::Failed(Failure::File, host.Say(Msg::CannotWrite, {options.file, error}));
  // The file holds what the adapter holds, even values a restore would
  // refuse; it is kept, and the run says it is unsound.
  Backup check;
  // The text just written is parsed again, against the image it came from, so a value that would
  // stop a later restore is found now.
  const std::optional<FileFault> fault = ReadBackup(text, image, check);
  // After a fault `check` need not hold every entry, so the count is then taken from what the
  // firmware has.
  const std::size_t entries = fault ? EntriesOf(image) : check.present.size();
  // Made before anything is printed, because the document carries its error. The written file is
  // reported either way, and the fault still decides how the command ends.
  const Outcome ended =
      fault ? Outcome::Failed(
                  Failure::File,
                  host.Say(Msg::BackupWarning,
                           {fault->place + ": " + FaultText(sys.language, *fault), options.file}))
                  .InDocument()
            : Outcome::Done();
  if (options.json) {
    sys.out << DocumentText({{"file", options.file},
                             {"entryCount", entries},
                             {"version", sjis::ToUtf8(image.Ati3)},
                             {"adapter", AdapterObject(host.Adapter())},
                             {"restorable", !fault},
                             {"error", ended.ErrorObject()}});
  } else {
    sys.out << host.Say(Msg::BackupWritten,
                        {options.file, std::to_string(entries), Printable(image.Ati3)})
            << "\n";
  }
  return ended;
}

Outcome RestoreCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  Session& session = host.Line();
  SettingsImage target;
  // The read-out comes first because the backup is loaded against it. Both come before the
  // automatic backup and the first line sent, so an unusable file changes nothing on the adapter.
  if (Outcome read = host.ReadImage(target); !read) return read;
  Backup backup;
  if (Outcome loaded = host.LoadBackup(target, backup); !loaded) return loaded;
  // With --json the people's report is not printed at all: one document.
  std::ostringstream quiet;
  // In a dry run standard output is for the command lines alone, so that they can be piped or
  // saved; the report goes to the error stream.
  std::ostream& report = options.json ? quiet : options.dryRun ? sys.err : sys.out;
  // Holds a pointer to `backup`, which must outlive it. The automatic backup's path is still empty
  // here and is filled in by KeepAutoBackup below.
  RestoreFacts facts{options.file, &backup, {}, options.dryRun, target.RomVersion};
  // A dry run changes nothing and needs no backup. In a real run a backup that fails ends the
  // command before any line is sent.
  if (!options.dryRun && !options.noBackup) {
    if (Outcome kept =
            host.KeepAutoBackup(target, BackupReason::Restore, report, facts.automaticBackup);
        !kept)
      return kept;
  }
  report << host.Say(Msg::RestoreFile, {Printable(backup.ati3), Printable(backup.date)}) << "\n";

  const RestorePlan plan = PlanRestore(backup.image, target);
  RestoreOutcome outcome;
  if (options.dryRun) {
    // Plan and SendRestore are the same as in a real run and only the sender differs. PrintedLines
    // accepts each line, so the output shows the course of a restore in which nothing is refused.
    PrintedLines printer(options.json ? quiet : sys.out);
    outcome = SendRestore(plan, target, printer);
  } else {
    // The count goes up before the line is sent: if the fifth of 12 lines fails, the last progress
    // shown is 5 of 12, though four were accepted.
    CountedLines counted(session.link, [&](int done) {
      host.Progress(
          host.Say(Msg::Writing, {std::to_string(done), std::to_string(plan.LineCount())}));
    });
    outcome = SendRestore(plan, target, counted);
    host.Progress("");
  }
  // What was sent is told even when a line failed; the document then holds
  // the error too, so that a script finds it where every command puts it.
  const GroupRestore* failed = FailedGroup(outcome);
  // Built before the document, which carries the error, and returned only after the report, so a
  // failed restore still tells what was written.
  const Outcome ended =
      failed ? Outcome::Failed(FailureOf(failed->failure),
                               RestoreFailureText(outcome, sys.language, host.Where()))
                   .InDocument()
             : Outcome::Done();
  if (options.json) sys.out << DocumentText(RestoreObject(outcome, facts, ended));
  report << RestoreReport(outcome, target.RomVersion, sys.language, host.Where());
  if (const std::string unwritten = UnwrittenEntries(backup); !unwritten.empty())
    report << host.Say(Msg::RestoreNoDialog, {unwritten}) << "\n";
  const std::string sent = std::to_string(LinesSent(outcome));
  // Returns before the closing words below, which speak of settings really written.
  if (options.dryRun) {
    report << host.Say(Msg::RestoreDryRun, {sent}) << "\n";
    return Outcome::Done();
  }
  // The words that the restore is done, and the hint about storing, are for a run without a failed
  // line.
  if (!ended) return ended;
  report << host.Say(Msg::RestoreDone, {sent}) << "\n" << host.Say(Msg::RestoreStoreHint) << "\n";
  return ended;
}

Outcome DiffCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  SettingsImage adapter;
  if (Outcome read = host.ReadImage(adapter); !read) return read;
  Backup backup;
  if (Outcome loaded = host.LoadBackup(adapter, backup); !loaded) return loaded;
  const BackupDifferences differences = CompareWithBackup(adapter, backup);
  if (options.json) {
    sys.out << DiffJson(differences);
  } else {
    sys.out << Diff(differences, sys.language);
  }
  // Only changed values make the exit code differ. Entries the file leaves out, or that the
  // firmware lacks or cannot hold, are reported but do not count.
  return Outcome::Done(differences.changed.empty() ? kExitOk : kExitDifferent);
}

Outcome StoreCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  Session& session = host.Line();
  // Nothing is printed as stored unless the adapter accepted the command.
  if (!session.link.SendCommand("AT$S")) return host.FailCommand("AT$S");
  sys.out << (options.json ? DocumentText({{"stored", true}}) : host.Say(Msg::Stored) + "\n");
  return Outcome::Done();
}

Outcome BackupsCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  const AutoBackups backups(sys.backupFolder, sys.now);
  std::vector<BackupListing> found;
  std::string error;
  // A folder that cannot be listed is a failure, an empty list is not: as JSON it is an ordinary
  // document with an empty array, as text a sentence.
  if (!backups.List(found, error))
    return Outcome::Failed(Failure::File, host.Say(Msg::CannotRead, {backups.Folder(), error}));
  if (options.json) {
    sys.out << BackupsJson(backups.Folder(), found);
  } else if (found.empty()) {
    sys.out << host.Say(Msg::BackupsNone, {backups.Folder()}) << "\n";
  } else {
    sys.out << BackupsTable(found, sys.language);
  }
  return Outcome::Done();
}

}  // namespace k58::cli
