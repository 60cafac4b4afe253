// k58ta apply FILE: the adapter brought to a settings file in one session.
// One read-out, the file's whole check against it (as diff and restore do),
// and only when something differs: the automatic backup, then only the
// dialogs that hold a difference, each written whole through its own writer
// rows in the order restore uses, then AT$S. The port stays open from the
// identification to the last line, so no other program comes in between.
#include <algorithm>
#include <sstream>

#include "cli/CommandHost.h"
#include "cli/SettingsReport.h"
#include "settings/Restore.h"
#include "settings/SettingsWords.h"
#include "settings/TextTable.h"

namespace k58::cli {
namespace {

using Json = nlohmann::ordered_json;

// The lines of the chosen dialogs: sent (and counted for the progress line),
// or with --dry-run printed instead.
class ApplySender final : public CommandSender {
 public:
  ApplySender(CommandHost& host, CommandSender* link, std::ostream& printed, int total)
      : host_(host), link_(link), printed_(printed), total_(total) {}
  bool SendCommand(const std::string& command) override {
    ++count;
    if (!link_) {
      printed_ << command << "\n";
      return true;
    }
    host_.Progress(
        host_.Say(Msg::Writing, {std::to_string(count), std::to_string(std::max(total_, count))}));
    return link_->SendCommand(command);
  }
  CommandFailure LastFailure() const override {
    return link_ ? link_->LastFailure() : CommandFailure::None;
  }
  bool LastWritten() const override { return !link_ || link_->LastWritten(); }

  int count = 0;

 private:
  CommandHost& host_;
  CommandSender* link_;
  std::ostream& printed_;
  int total_;
};

// What the run found and did, for the report in words and the document.
struct Applied {
  BackupDifferences differences;
  std::vector<const SettingsGroup*> dialogs;  // those that hold a difference
  RestoreOutcome outcome;
  RestoreFacts facts;
  int linesSent = 0;  // the dialogs' lines that went out (AT$S not counted)
  bool stored = false;
  std::string storeRefused;  // "AT$S" when the adapter did not take it
};

bool Chosen(const Applied& applied, const SettingsGroup& group) {
  return std::find(applied.dialogs.begin(), applied.dialogs.end(), &group) != applied.dialogs.end();
}

std::string ApplyJson(const Applied& applied) {
  Json document = RestoreObject(applied.outcome, applied.facts);
  const Json diff = DiffObject(applied.differences);
  Json& dialogs = document["dialogs"];
  for (std::size_t i = 0; i < dialogs.size(); ++i)
    dialogs[i]["differs"] = applied.outcome.groups[i].chosen;
  document["sent"] = applied.facts.dryRun ? 0 : applied.linesSent;
  Json out = {{"file", document["file"]},
              {"changed", !applied.dialogs.empty()},
              {"differences", diff["differences"]},
              {"notInFile", diff["notInFile"]},
              {"firmwareLacks", diff["firmwareLacks"]}};
  for (auto& [key, value] : document.items()) {
    if (key != "file") out[key] = value;
  }
  out["ok"] = applied.outcome.ok && applied.storeRefused.empty();
  out["stored"] = applied.stored;
  out["storeRefused"] = applied.storeRefused.empty() ? Json() : Json(applied.storeRefused);
  return out.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Per dialog what was written, and which were left alone as they were.
std::string DialogsReport(CommandHost& host, const Applied& applied) {
  std::string text;
  RestoreOutcome written = applied.outcome;
  written.groups.clear();
  for (const GroupRestore& group : applied.outcome.groups) {
    if (!group.chosen) {
      text += RestoreReport(written, applied.facts.targetVersion, host.System().language);
      written.groups.clear();
      text += host.Say(Msg::ApplyLeftAlone, {DialogCaption(*group.group)}) + "\n";
    } else {
      written.groups.push_back(group);
    }
  }
  return text + RestoreReport(written, applied.facts.targetVersion, host.System().language);
}

class Apply {
 public:
  explicit Apply(CommandHost& host) : host_(host), options_(host.Options()), sys_(host.System()) {}
  int Run();

 private:
  int Write(SettingsImage& target, Backup& backup, std::ostream& report);
  int Finish(std::ostream& report);

  CommandHost& host_;
  const CliOptions& options_;
  CliSystem& sys_;
  Applied applied_;
};

int Apply::Run() {
  SettingsImage target;
  if (const int code = host_.ReadImage(target); code != kExitOk) return code;
  Backup backup;
  if (const int code = host_.LoadBackup(target, backup); code != kExitOk) return code;
  applied_.differences = CompareWithBackup(target, backup);
  applied_.dialogs = DialogsHolding(applied_.differences);
  applied_.facts = {options_.file, &backup, {}, options_.dryRun, target.RomVersion};

  // With --json the people's report is not printed at all: one document.
  std::ostringstream quiet;
  std::ostream& report = options_.json ? quiet : options_.dryRun ? sys_.err : sys_.out;
  report << host_.Say(Msg::RestoreFile, {Printable(backup.ati3), Printable(backup.date)}) << "\n"
         << Diff(target, backup, sys_.language).text;
  return Write(target, backup, report);
}

int Apply::Write(SettingsImage& target, Backup& backup, std::ostream& report) {
  const auto only = [this](const SettingsGroup& group) { return Chosen(applied_, group); };
  std::ostringstream quiet;
  if (applied_.dialogs.empty()) {
    // Nothing to write: the read-out was all that went over the line.
    ApplySender none(host_, nullptr, quiet, 0);
    applied_.outcome = Restore(backup.image, target, none, only);
    return Finish(report);
  }
  if (!options_.dryRun && !options_.noBackup) {
    if (const int code = host_.KeepAutoBackup(target, BackupReason::Restore, report,
                                              applied_.facts.automaticBackup);
        code != kExitOk)
      return code;
  }
  std::ostream& printed = options_.json ? quiet : sys_.out;
  ApplySender sender(host_, options_.dryRun ? nullptr : &host_.Line().link, printed,
                     RestoreCommandCount(backup.image, target, only) + (options_.noStore ? 0 : 1));
  applied_.outcome = Restore(backup.image, target, sender, only);
  applied_.linesSent = sender.count - (sender.LastWritten() ? 0 : 1);
  if (applied_.outcome.ok && !options_.noStore) {
    if (sender.SendCommand("AT$S"))
      applied_.stored = !options_.dryRun;
    else
      applied_.storeRefused = "AT$S";
  }
  host_.Progress({});
  return Finish(report);
}

int Apply::Finish(std::ostream& report) {
  if (options_.json) sys_.out << ApplyJson(applied_);
  if (applied_.dialogs.empty()) {
    report << host_.Say(Msg::ApplyNothing) << "\n";
    return kExitOk;
  }
  report << DialogsReport(host_, applied_);
  if (options_.dryRun) {
    report << host_.Say(Msg::RestoreDryRun,
                        {std::to_string(applied_.linesSent + (options_.noStore ? 0 : 1))})
           << "\n";
    return kExitOk;
  }
  if (!applied_.outcome.ok) {
    const GroupRestore& failed =
        *std::find_if(applied_.outcome.groups.begin(), applied_.outcome.groups.end(),
                      [](const GroupRestore& g) { return g.failed; });
    return host_.Fail(kExitAdapterError, host_.Say(Msg::ApplyRefused, {failed.sent.back()}));
  }
  if (!applied_.storeRefused.empty())
    return host_.Fail(kExitAdapterError, host_.Say(Msg::ApplyRefused, {"AT$S"}));
  report << host_.Say(Msg::RestoreDone, {std::to_string(applied_.linesSent)}) << "\n"
         << host_.Say(applied_.stored ? Msg::ApplyStored : Msg::RestoreStoreHint) << "\n";
  return kExitOk;
}

}  // namespace

int ApplyCommand(CommandHost& host) { return Apply(host).Run(); }

}  // namespace k58::cli
