#include "settings/Restore.h"

#include <algorithm>

#include "link/ForwardingSender.h"
#include "settings/MemoryControls.h"
#include "settings/SettingsCatalog.h"

namespace k58 {
namespace {

// Keeps the lines of one dialog as they pass on to the real sender: those
// that went out, and the one that failed and why.
class GroupSender final : public ForwardingSender {
 public:
  GroupSender(CommandSender& next, GroupRestore& group) : ForwardingSender(next), group_(group) {}
  bool SendCommand(const std::string& command) override {
    const bool taken = ForwardingSender::SendCommand(command);
    const bool wentOut = LastWritten();
    if (wentOut) group_.sent.push_back(command);
    if (!taken) {
      group_.failedLine = command;
      group_.failedLineWentOut = wentOut;
      // A sender that cannot tell why has only the adapter's word against it.
      const CommandFailure why = LastFailure();
      group_.failure = why == CommandFailure::None ? CommandFailure::Refused : why;
    }
    return taken;
  }

 private:
  GroupRestore& group_;
};

class CountingSender final : public CommandSender {
 public:
  bool SendCommand(const std::string&) override {
    ++count;
    return true;
  }
  int count = 0;
};

}  // namespace

void CopyEntry(const SettingsImage& from, SettingsImage& to, std::string_view reg) {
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

RestoreOutcome Restore(const SettingsImage& backup, const SettingsImage& target,
                       CommandSender& sender, const DialogChoice& only) {
  SettingsImage work = backup;
  work.RomVersion = target.RomVersion;
  RestoreOutcome outcome;
  outcome.adapter = target;
  for (const SettingsGroup& group : SettingsGroups()) {
    GroupRestore& done = outcome.groups.emplace_back();
    done.group = &group;
    done.chosen = !only || only(group);
    if (!outcome.ok || !done.chosen) continue;
    done.started = true;
    MemoryControls controls(group.form.layout());
    group.load(work, controls);
    for (const WriterRow& row : group.rows()) {
      const RowFate fate = FateOf(row, controls, work.RomVersion);
      if (fate == RowFate::End) {
        // The rest of the rows go unwritten with it, as in the dialog.
        for (const WriterRow* r = &row; r != group.rows().data() + group.rows().size(); ++r)
          done.skipped.push_back(r);
        break;
      }
      if (fate == RowFate::Skip) done.skipped.push_back(&row);
    }
    GroupSender lines(sender, done);
    done.failed = !WriteRows(group.rows(), controls, work, lines, [&](const WriterRow& row) {
      CopyEntry(work, outcome.adapter, row.reg);
    });
    outcome.ok = !done.failed;
  }
  return outcome;
}

DialogChoice OnlyDialogs(std::vector<const SettingsGroup*> dialogs) {
  return [dialogs = std::move(dialogs)](const SettingsGroup& group) {
    return std::find(dialogs.begin(), dialogs.end(), &group) != dialogs.end();
  };
}

const GroupRestore* FailedGroup(const RestoreOutcome& outcome) {
  for (const GroupRestore& group : outcome.groups) {
    if (group.failed) return &group;
  }
  return nullptr;
}

SettingsImage RestoredImage(const SettingsImage& backup, const SettingsImage& target) {
  CountingSender taken;
  return Restore(backup, target, taken).adapter;
}

int RestoreCommandCount(const SettingsImage& backup, const SettingsImage& target,
                        const DialogChoice& only) {
  CountingSender counter;
  Restore(backup, target, counter, only);
  return counter.count;
}

std::vector<std::string> SkippedItems(const GroupRestore& group) {
  std::vector<std::string> items;
  for (const WriterRow* row : group.skipped) {
    const EntryPlace& place = PlaceOf(row->reg);
    std::string item = place.label.empty() ? std::string(row->reg)
                                           : place.label + " (" + std::string(row->reg) + ")";
    if (std::find(items.begin(), items.end(), item) == items.end())
      items.push_back(std::move(item));
  }
  return items;
}

}  // namespace k58
