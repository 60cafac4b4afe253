#pragma once

#include <string>
#include <vector>

#include "image/SettingsImage.h"
#include "link/CommandSender.h"
#include "settings/SettingsGroups.h"

namespace k58 {

// What a restore did with one settings dialog.
struct GroupRestore {
  const SettingsGroup* group = nullptr;
  std::vector<std::string> sent;          // every line sent, the refused one last
  std::vector<const WriterRow*> skipped;  // rows the target's firmware lacks
  bool started = false;                   // false: an earlier dialog's command failed
  bool failed = false;                    // the adapter refused the last line sent
  bool selected = true;                   // false: left alone, as asked
};

struct RestoreOutcome {
  std::vector<GroupRestore> groups;  // in the main window's order
  bool ok = true;
  // The target's settings afterwards as far as the restore knows them: the
  // target's image with the entry of every command the adapter took.
  SettingsImage adapter;
};

// Writes a backup onto an adapter as its dialogs would: for each dialog in
// the main window's order, the backup (gated by the target's firmware) fills
// in-memory controls and the dialog's own writer rows send them. `backup`
// holds the backup's entries over the target's own image; its version is
// taken from `target`, so rows the target lacks are skipped, and an entry the
// backup lacks is sent back as the target has it. Stops at the first refused
// command.
RestoreOutcome Restore(const SettingsImage& backup, const SettingsImage& target,
                       CommandSender& sender);

// The same, but only the dialogs whose flag in `write` is set (by the main
// window's order) are written, each whole; the others are left alone.
RestoreOutcome Restore(const SettingsImage& backup, const SettingsImage& target,
                       CommandSender& sender, const std::vector<bool>& write);

// Per dialog in the main window's order, whether writing the backup would
// change anything on the target: whether the dialog, loaded from the backup
// and written, would leave any of its entries unlike the target's.
std::vector<bool> DialogsThatDiffer(const SettingsImage& backup, const SettingsImage& target);

// How many command lines the restore sends when none fails.
int RestoreCommandCount(const SettingsImage& backup, const SettingsImage& target);

// The settings a dialog's restore left out because the target's firmware
// lacks them, each once: "発信規制 ($A19)", or the register alone where no
// label names it.
std::vector<std::string> SkippedItems(const GroupRestore& group);

}  // namespace k58
