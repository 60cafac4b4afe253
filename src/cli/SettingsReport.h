#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "cli/CliTexts.h"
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
std::string ShowJson(const SettingsImage& image);
nlohmann::ordered_json ShowObject(const SettingsImage& image);

struct DiffReport {
  std::string text;
  int differences = 0;
};
// Entry by entry, every value of the backup that differs from the adapter's,
// then what the file lacks and what the adapter's firmware lacks.
DiffReport Diff(const SettingsImage& adapter, const Backup& backup, Language language);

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
std::string DiffJson(const SettingsImage& adapter, const Backup& backup, int& differences);
std::string BackupsJson(const std::string& folder, const std::vector<BackupListing>& backups);
// What a restore of `file` did (or with dryRun would do): the backup it came
// from, the automatic backup taken first (empty: none), per dialog the lines
// sent and the rows skipped and why, where it stopped and why, and the error
// object of the exit status (null when it went through).
struct RestoreFacts {
  std::string file;
  const Backup* backup = nullptr;
  std::string automaticBackup;
  bool dryRun = false;
  float targetVersion = 0;
  nlohmann::ordered_json error;
};
std::string RestoreJson(const RestoreOutcome& outcome, const RestoreFacts& facts);
// The same two documents as objects, for a document that holds them.
nlohmann::ordered_json RestoreObject(const RestoreOutcome& outcome, const RestoreFacts& facts);
nlohmann::ordered_json DiffObject(const BackupDifferences& differences);
// The adapter a backup names, as JSON: null fields where not known.
nlohmann::ordered_json AdapterObject(const AdapterId& adapter);
// The line that stopped a dialog, {"line", "kind", "wentOut"}; null when
// none did.
nlohmann::ordered_json FailedLineObject(const GroupRestore& group);

}  // namespace k58::cli
