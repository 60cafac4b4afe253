#include "settings/Restore.h"

#include <algorithm>

#include "settings/MemoryControls.h"
#include "settings/SettingsCatalog.h"

namespace k58 {
namespace {

// Keeps the lines of one dialog as they pass on to the real sender.
class GroupSender final : public CommandSender {
 public:
  GroupSender(CommandSender& next, GroupRestore& group) : next_(next), group_(group) {}
  bool SendCommand(const std::string& command) override {
    group_.sent.push_back(command);
    return next_.SendCommand(command);
  }

 private:
  CommandSender& next_;
  GroupRestore& group_;
};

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

class CountingSender final : public CommandSender {
 public:
  bool SendCommand(const std::string&) override {
    ++count;
    return true;
  }
  int count = 0;
};

}  // namespace

RestoreOutcome Restore(const SettingsImage& backup, const SettingsImage& target,
                       CommandSender& sender) {
  return Restore(backup, target, sender, std::vector<bool>(SettingsGroups().size(), true));
}

RestoreOutcome Restore(const SettingsImage& backup, const SettingsImage& target,
                       CommandSender& sender, const std::vector<bool>& write) {
  SettingsImage work = backup;
  work.RomVersion = target.RomVersion;
  RestoreOutcome outcome;
  outcome.adapter = target;
  for (const SettingsGroup& group : SettingsGroups()) {
    GroupRestore& done = outcome.groups.emplace_back();
    done.group = &group;
    const std::size_t index = outcome.groups.size() - 1;
    done.selected = index < write.size() && write[index];
    if (!outcome.ok || !done.selected) continue;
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

std::vector<bool> DialogsThatDiffer(const SettingsImage& backup, const SettingsImage& target) {
  CountingSender accepting;
  const RestoreOutcome written = Restore(backup, target, accepting);
  std::vector<bool> differ;
  for (const GroupRestore& group : written.groups) {
    const auto rows = group.group->rows();
    differ.push_back(std::any_of(rows.begin(), rows.end(), [&](const WriterRow& row) {
      return !written.adapter.SameValue(target, row.reg);
    }));
  }
  return differ;
}

int RestoreCommandCount(const SettingsImage& backup, const SettingsImage& target) {
  CountingSender counter;
  Restore(backup, target, counter);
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
