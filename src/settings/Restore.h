#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image/SettingsImage.h"
#include "link/CommandSender.h"
#include "settings/SettingsGroups.h"

namespace k58 {

// What a restore did with one settings dialog.
struct GroupRestore {
  const SettingsGroup* group = nullptr;
  // Every line that went out, the failed one last when it went out at all.
  std::vector<std::string> sent;
  std::vector<const WriterRow*> skipped;  // rows the target's firmware lacks
  bool chosen = true;                     // false: left alone, the caller did not ask for it
  bool started = false;    // false: left alone, or an earlier dialog's command failed
  bool failed = false;     // a command of this dialog failed; the rest not sent
  std::string failedLine;  // that command, whether or not it went out
  CommandFailure failure = CommandFailure::None;  // why it failed
  bool failedLineWentOut = false;

  // The lines the adapter took.
  int Accepted() const {
    return static_cast<int>(sent.size()) - (failed && failedLineWentOut ? 1 : 0);
  }
};

struct RestoreOutcome {
  std::vector<GroupRestore> groups;  // in the main window's order
  bool ok = true;
  // The target's settings afterwards as far as the restore knows them: the
  // target's image with the entry of every command the adapter took.
  SettingsImage adapter;
};

using DialogChoice = std::function<bool(const SettingsGroup& group)>;

// One command line a restore sends, and the row whose entry it carries.
struct PlannedLine {
  const WriterRow* row = nullptr;
  std::string command;
};

struct DialogPlan {
  const SettingsGroup* group = nullptr;
  bool chosen = true;
  std::vector<PlannedLine> lines;         // in the order they go out
  std::vector<const WriterRow*> skipped;  // rows the target's firmware lacks
};

// What a restore sends, worked out before the first line goes: the lines
// depend on the two images alone, never on the adapter's answers, so their
// number is known before the writing starts.
struct RestorePlan {
  std::vector<DialogPlan> dialogs;  // in the main window's order
  // Each planned line's entry as that line carries it.
  SettingsImage carried;

  int LineCount() const;
};

// A backup written onto an adapter as its dialogs would write it: for each
// dialog in the main window's order, the backup (gated by the target's
// firmware) fills in-memory controls and the dialog's own writer rows make
// the lines. `backup` holds the backup's entries over the target's own image;
// its version is taken from `target`, so rows the target lacks are skipped,
// and an entry the backup lacks is sent back as the target has it. With
// `only`, the dialogs it rejects are left alone: nothing of theirs is sent,
// and the others are written whole all the same.
RestorePlan PlanRestore(const SettingsImage& backup, const SettingsImage& target,
                        const DialogChoice& only = {});
// Sends the plan to the adapter whose settings are `target`, dialog by
// dialog; stops at the first command that fails.
RestoreOutcome SendRestore(const RestorePlan& plan, const SettingsImage& target,
                           CommandSender& sender);
// Both in one.
RestoreOutcome Restore(const SettingsImage& backup, const SettingsImage& target,
                       CommandSender& sender, const DialogChoice& only = {});

// The choice of exactly these dialogs: those that hold a difference, say.
DialogChoice OnlyDialogs(std::vector<const SettingsGroup*> dialogs);

// The dialog whose command stopped the restore; nullptr when none did.
const GroupRestore* FailedGroup(const RestoreOutcome& outcome);

// One entry's value, whatever its kind, from one image into the other.
void CopyEntry(const SettingsImage& from, SettingsImage& to, std::string_view reg);

// The target's settings after a restore that the adapter takes whole: each
// entry the dialogs write as their rows would send it to the target's
// firmware, the rest as the target had them.
SettingsImage RestoredImage(const SettingsImage& backup, const SettingsImage& target);

// How many command lines the restore sends when none fails.
int RestoreCommandCount(const SettingsImage& backup, const SettingsImage& target,
                        const DialogChoice& only = {});

// Every line of the restore that went out, the failed one too when it did.
int LinesSent(const RestoreOutcome& outcome);

// The settings a dialog's restore left out because the target's firmware
// lacks them, each once: "発信規制 ($A19)", or the register alone where no
// label names it.
std::vector<std::string> SkippedItems(const GroupRestore& group);

}  // namespace k58
