/*
 * Writes a backup to an adapter in two steps, planning and sending. The plan runs each chosen
 * dialog's own load and writer rows against controls in memory, with a sender that only records
 * the lines. Sending then plays those lines to the real sender, stops at the first failure and
 * notes what was taken. Plans and outcomes hold plain pointers to groups and rows, so those must
 * outlive them. The remaining functions summarise an outcome or work from a fresh plan without
 * sending.
 */
#include "settings/Restore.h"

#include <algorithm>

#include "settings/MemoryControls.h"
#include "settings/SettingsCatalog.h"

namespace k58 {
namespace {

// Takes every line as the adapter would, keeping it for the plan.
class PlanningSender final : public CommandSender {
 public:
  explicit PlanningSender(std::vector<PlannedLine>& lines) : lines_(lines) {}
  bool SendCommand(const std::string& command) override {
    // The row is not known here and stays null until the callback in PlanRestore fills it in.
    // Returning true lets the writer go on to the last row.
    lines_.push_back({nullptr, command});
    return true;
  }

 private:
  std::vector<PlannedLine>& lines_;
};

}  // namespace

void CopyEntry(const SettingsImage& from, SettingsImage& to, std::string_view reg) {
  // The source image decides the kind; whatever is neither text nor address is copied as a number.
  switch (from.KindOf(reg)) {
    case EntryKind::Text:
      to.Text(reg) = from.Text(reg);
      break;
    case EntryKind::Address:
      to.Address(reg) = from.Address(reg);
      break;
    default:
      to.Int(reg) = from.Int(reg);
  }
}

int RestorePlan::LineCount() const {
  int count = 0;
  for (const DialogPlan& dialog : dialogs) count += static_cast<int>(dialog.lines.size());
  return count;
}

RestorePlan PlanRestore(const SettingsImage& backup, const SettingsImage& target,
                        const DialogChoice& only) {
  SettingsImage work = backup;
  // With the target's version, loading and row gates follow the firmware that will receive the
  // lines, not the one the backup came from.
  work.RomVersion = target.RomVersion;
  RestorePlan plan;
  plan.carried = work;
  for (const SettingsGroup& group : SettingsGroups()) {
    // A rejected dialog gets an entry too, without lines, so the plan still lists every group in
    // order. The reference holds only until the next emplace_back.
    DialogPlan& dialog = plan.dialogs.emplace_back();
    dialog.group = &group;
    dialog.chosen = !only || only(group);
    if (!dialog.chosen) continue;
    MemoryControls controls(group.form.layout());
    // `work` is shared by all dialogs, so a later one loads what the rows of earlier ones have
    // stored.
    group.load(work, controls);
    for (const WriterRow& row : group.rows()) {
      // Judged on freshly loaded controls, before WriteRows runs, since a greyed field can end the
      // rows.
      const RowFate fate = FateOf(row, controls, work.RomVersion);
      if (fate == RowFate::End) {
        // The rest of the rows go unwritten with it, as in the dialog.
        for (const WriterRow* r = &row; r != group.rows().data() + group.rows().size(); ++r)
          dialog.skipped.push_back(r);
        break;
      }
      if (fate == RowFate::Skip) dialog.skipped.push_back(&row);
    }
    // Each entry is kept as its line carries it; `work` goes on changing as
    // the later rows store theirs.
    PlanningSender lines(dialog.lines);
    WriteRows(group.rows(), controls, work, lines, [&](const WriterRow& row) {
      // Relies on being called right after the row's line was recorded, so that back() is that
      // line.
      dialog.lines.back().row = &row;
      CopyEntry(work, plan.carried, row.reg);
    });
  }
  return plan;
}

RestoreOutcome SendRestore(const RestorePlan& plan, const SettingsImage& target,
                           CommandSender& sender) {
  RestoreOutcome outcome;
  outcome.adapter = target;
  for (const DialogPlan& dialog : plan.dialogs) {
    // Made even after a failure, so later dialogs appear in the outcome as not started.
    GroupRestore& done = outcome.groups.emplace_back();
    done.group = dialog.group;
    done.chosen = dialog.chosen;
    if (!outcome.ok || !done.chosen) continue;
    done.started = true;
    done.skipped = dialog.skipped;
    for (const PlannedLine& line : dialog.lines) {
      const bool taken = sender.SendCommand(line.command);
      // Asked before anything else is sent, because it concerns the line just tried. A line can go
      // out and still be refused; it then counts in `sent` but not in Accepted().
      const bool wentOut = sender.LastWritten();
      if (wentOut) done.sent.push_back(line.command);
      if (!taken) {
        done.failed = true;
        done.failedLine = line.command;
        done.failedLineWentOut = wentOut;
        // A sender that cannot tell why has only the adapter's word against it.
        const CommandFailure why = sender.LastFailure();
        done.failure = why == CommandFailure::None ? CommandFailure::Refused : why;
        break;
      }
      // Reached only for a line the adapter took. If the second of three lines fails, the first
      // entry is updated and the other two keep the target's values.
      CopyEntry(plan.carried, outcome.adapter, line.row->reg);
    }
    outcome.ok = !done.failed;
  }
  return outcome;
}

RestoreOutcome Restore(const SettingsImage& backup, const SettingsImage& target,
                       CommandSender& sender, const DialogChoice& only) {
  return SendRestore(PlanRestore(backup, target, only), target, sender);
}

DialogChoice OnlyDialogs(std::vector<const SettingsGroup*> dialogs) {
  return [dialogs = std::move(dialogs)](const SettingsGroup& group) {
    // Compares addresses, so the pointers must be those of SettingsGroups() itself. An empty list
    // rejects every dialog, whereas an empty DialogChoice accepts them all.
    return std::find(dialogs.begin(), dialogs.end(), &group) != dialogs.end();
  };
}

const GroupRestore* FailedGroup(const RestoreOutcome& outcome) {
  for (const GroupRestore& group : outcome.groups) {
    // The first hit is the only one, as SendRestore starts no dialog after a failure.
    if (group.failed) return &group;
  }
  return nullptr;
}

SettingsImage RestoredImage(const SettingsImage& backup, const SettingsImage& target) {
  const RestorePlan plan = PlanRestore(backup, target);
  SettingsImage restored = target;
  for (const DialogPlan& dialog : plan.dialogs) {
    // Only entries with a planned line are copied, so skipped rows leave the target's value in
    // place.
    for (const PlannedLine& line : dialog.lines) CopyEntry(plan.carried, restored, line.row->reg);
  }
  return restored;
}

int RestoreCommandCount(const SettingsImage& backup, const SettingsImage& target,
                        const DialogChoice& only) {
  return PlanRestore(backup, target, only).LineCount();
}

int LinesSent(const RestoreOutcome& outcome) {
  int sent = 0;
  for (const GroupRestore& group : outcome.groups) sent += static_cast<int>(group.sent.size());
  return sent;
}

std::vector<std::string> SkippedItems(const GroupRestore& group) {
  std::vector<std::string> items;
  for (const WriterRow* row : group.skipped) {
    const EntryPlace& place = PlaceOf(row->reg);
    std::string item = place.label.empty() ? std::string(row->reg)
                                           : place.label + " (" + std::string(row->reg) + ")";
    // Compares the finished text, since one entry can have more than one row; the first occurrence
    // sets the position.
    if (std::find(items.begin(), items.end(), item) == items.end())
      items.push_back(std::move(item));
  }
  return items;
}

}  // namespace k58
