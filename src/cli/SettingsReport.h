#pragma once

#include <string>

#include "cli/CliTexts.h"
#include "cli/Document.h"
#include "cli/Failures.h"
#include "image/SettingsImage.h"
#include "settings/AutoBackups.h"
#include "settings/BackupFile.h"
#include "settings/Restore.h"
#include "settings/SettingsWords.h"

// What k58ta prints about settings: the read-out as a table or as JSON, the
// differences between an adapter and a backup, and what a restore did. Pure
// text from images; nothing here talks to the adapter.
namespace k58::cli {

// One line per entry: register, the dialog and its label, the value ("—"
// where the firmware lacks the register), the value in the dialog's words.
std::string ShowTable(const SettingsImage& image, Language language);
Json ShowObject(const SettingsImage& image);

// Entry by entry, every value of the backup that differs from the adapter's,
// then what the file lacks and what the adapter's firmware lacks.
std::string Diff(const BackupDifferences& differences, Language language);

// Dialog by dialog: commands sent, rows the target lacks, where it stopped
// and why (a lost line names the port as `where`).
std::string RestoreReport(const RestoreOutcome& outcome, float targetVersion, Language language,
                          std::string_view where);
// Why the restore stopped, in the user's words; empty when it did not.
std::string RestoreFailureText(const RestoreOutcome& outcome, Language language,
                               std::string_view where);
// The automatic backups as found: date, firmware, what was about to
// happen, file.
std::string BackupsTable(const std::vector<BackupListing>& backups, Language language);

// The entries of a backup that no dialog writes, for a note; empty when none.
std::string UnwrittenEntries(const Backup& backup);

// The same for scripts, each one JSON document; the dialogs' words are
// UTF-8 texts and registers are named as in show --json.
std::string DiffJson(const BackupDifferences& differences);
std::string BackupsJson(const std::string& folder, const std::vector<BackupListing>& backups);

// What a difference report holds, as the arrays of diff's document: the
// values that differ, the settings the file leaves out, those the adapter's
// firmware lacks, and the values it cannot hold.
struct DiffLists {
  Json differences;
  Json notInFile;
  Json firmwareLacks;
  Json firmwareCannotHold;
};
DiffLists DiffListsOf(const BackupDifferences& differences);

// What a restore of `file` did (or with dryRun would do): the backup it came
// from, the automatic backup taken first (empty: none), per dialog the lines
// sent and the rows skipped and why, where it stopped and why, and the error
// object of how it ended (null when it went through).
struct RestoreFacts {
  std::string file;
  const Backup* backup = nullptr;
  std::string automaticBackup;
  bool dryRun = false;
  float targetVersion = 0;
};
Json RestoreObject(const RestoreOutcome& outcome, const RestoreFacts& facts, const Outcome& ended);
// Its parts, for a document that holds a restore among other things: the
// backup the file names, one dialog's object, the entries no dialog writes.
Json BackupOfObject(const Backup& backup);
Json DialogObject(const GroupRestore& group, float targetVersion);
Json UnwrittenList(const Backup& backup);
// The adapter a backup names, as JSON: null fields where not known.
Json AdapterObject(const AdapterId& adapter);
// The line that stopped a dialog, {"line", "kind", "wentOut"}; null when
// none did.
Json FailedLineObject(const GroupRestore& group);

}  // namespace k58::cli
