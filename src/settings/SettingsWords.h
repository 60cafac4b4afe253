#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/SettingsImage.h"
#include "settings/BackupFile.h"
#include "settings/SettingsCatalog.h"

// The settings in the words that the command line and the windows both show:
// values as the image holds them and as the dialogs show them, the firmware
// version, and what a backup would change.
namespace k58 {

// The value as the image holds it: a number, a text, "address/sub-address".
// Texts are as the adapter or the file gave them.
std::string ValueText(const SettingsImage& image, std::string_view reg);

// "1 (呼出信号２)": the value and, when they say more, its words.
std::string WithWords(const std::string& value, const std::string& words);

// The firmware version as the gates compare it, "1.00".
std::string VersionText(float romVersion);

struct EntryDifference {
  const EntryPlace* place = nullptr;
  std::string adapter;  // the value with its words, as the adapter's dialog shows it
  std::string file;     // the backup's, as the same dialog would show it
};

// An entry only one side holds.
struct EntryNote {
  const EntryPlace* place = nullptr;
  bool firmwareLacks = false;  // in the file only; else in the adapter only
};

// A value of the file that the adapter's firmware cannot hold, and what a
// restore would make of it there (the third i-number's bit dropped before
// firmware 1.4: 7 becomes 3).
struct HeldOtherwise {
  const EntryPlace* place = nullptr;
  std::string file;  // the file's value with its words
  std::string held;  // as the restore would write it to this firmware
};

// Entry by entry, in the dialogs' order, what a backup would change on an
// adapter, both read as the adapter's firmware shows them. The file's values
// are compared as a restore would write them to that firmware, so a file
// applied once finds nothing to change the second time.
struct BackupDifferences {
  std::vector<EntryDifference> changed;  // `file` as it would be written
  std::vector<EntryNote> notes;
  std::vector<HeldOtherwise> heldOtherwise;
};
BackupDifferences CompareWithBackup(const SettingsImage& adapter, const Backup& backup);

// The dialogs that write at least one of the changed entries, in the main
// window's order. A changed entry that no dialog writes brings none.
std::vector<const SettingsGroup*> DialogsHolding(const BackupDifferences& differences);

}  // namespace k58
