// k58ta apply FILE: the adapter brought to a settings file in one session.
// One read-out, the file's whole check against it (as diff and restore do),
// and only when something differs: the automatic backup, then only the
// dialogs that hold a difference, each written whole through its own writer
// rows in the order restore uses, then AT$S. The port stays open from the
// identification to the last line, so no other program comes in between.
#include <algorithm>
#include <sstream>

#include "cli/CommandHost.h"
#include "cli/LineSenders.h"
#include "cli/SettingsReport.h"
#include "settings/Restore.h"
#include "settings/SettingsWords.h"
#include "settings/TextTable.h"

namespace k58::cli {
namespace {

// What the run found and did, for the report in words and the document.
struct Applied {
  BackupDifferences differences;
  std::vector<const SettingsGroup*> dialogs;  // those that hold a difference, in order
  RestoreOutcome outcome;
  RestoreFacts facts;
  bool stored = false;
  bool storeWentOut = false;  // AT$S reached the wire, taken or not
  Json storeFailed;           // how AT$S failed; null when it did not
  Outcome ended = Outcome::Done();
};

Json ApplyObject(const Applied& applied) {
  DiffLists found = DiffListsOf(applied.differences);
  Json dialogs = Json::array();
  for (const GroupRestore& group : applied.outcome.groups) {
    Json dialog = DialogObject(group, applied.facts.targetVersion);
    dialog["differs"] = group.chosen;
    dialogs.push_back(std::move(dialog));
  }
  // Every line that went out, AT$S too.
  const int sent =
      applied.facts.dryRun ? 0 : LinesSent(applied.outcome) + (applied.storeWentOut ? 1 : 0);
  return {{"file", applied.facts.file},
          {"changed", !applied.dialogs.empty()},
          {"differences", std::move(found.differences)},
          {"notInFile", std::move(found.notInFile)},
          {"firmwareLacks", std::move(found.firmwareLacks)},
          {"firmwareCannotHold", std::move(found.firmwareCannotHold)},
          {"backupOf", BackupOfObject(*applied.facts.backup)},
          {"automaticBackup",
           applied.facts.automaticBackup.empty() ? Json() : Json(applied.facts.automaticBackup)},
          {"dryRun", applied.facts.dryRun},
          {"ok", applied.outcome.ok && applied.storeFailed.is_null()},
          {"linesSent", sent},
          {"dialogs", std::move(dialogs)},
          {"noDialogWrites", UnwrittenList(*applied.facts.backup)},
          {"stored", applied.stored},
          {"storeFailed", applied.storeFailed},
          {"error", applied.ended.ErrorObject()}};
}

class Apply {
 public:
  explicit Apply(CommandHost& host) : host_(host), options_(host.Options()), sys_(host.System()) {}
  Outcome Run();

 private:
  Outcome Write(const SettingsImage& target, const Backup& backup, std::ostream& report);
  void Store(CommandSender& sender);
  Outcome Finish(std::ostream& report);

  CommandHost& host_;
  const CliOptions& options_;
  CliSystem& sys_;
  Applied applied_;
  int printed_ = 0;  // lines a dry run printed
};

Outcome Apply::Run() {
  SettingsImage target;
  if (Outcome read = host_.ReadImage(target); !read) return read;
  Backup backup;
  if (Outcome loaded = host_.LoadBackup(target, backup); !loaded) return loaded;
  applied_.differences = CompareWithBackup(target, backup);
  applied_.dialogs = DialogsHolding(applied_.differences);
  applied_.facts = {options_.file, &backup, {}, options_.dryRun, target.RomVersion};

  // With --json the people's report is not printed at all: one document.
  std::ostringstream quiet;
  std::ostream& report = options_.json ? quiet : options_.dryRun ? sys_.err : sys_.out;
  report << host_.Say(Msg::RestoreFile, {Printable(backup.ati3), Printable(backup.date)}) << "\n"
         << Diff(applied_.differences, sys_.language);
  return Write(target, backup, report);
}

Outcome Apply::Write(const SettingsImage& target, const Backup& backup, std::ostream& report) {
  const RestorePlan plan = PlanRestore(backup.image, target, OnlyDialogs(applied_.dialogs));
  std::ostringstream quiet;
  if (applied_.dialogs.empty()) {
    // Nothing to write: the read-out is all that went over the line.
    PrintedLines none(quiet);
    applied_.outcome = SendRestore(plan, target, none);
    return Finish(report);
  }
  if (options_.dryRun) {
    PrintedLines printer(options_.json ? quiet : sys_.out);
    applied_.outcome = SendRestore(plan, target, printer);
    if (!options_.noStore) printer.SendCommand("AT$S");
    printed_ = printer.count;
    return Finish(report);
  }
  if (!options_.noBackup) {
    if (Outcome kept = host_.KeepAutoBackup(target, BackupReason::Restore, report,
                                            applied_.facts.automaticBackup);
        !kept)
      return kept;
  }
  const int total = plan.LineCount() + (options_.noStore ? 0 : 1);
  CountedLines lines(host_.Line().link, [&](int sent) {
    host_.Progress(
        host_.Say(Msg::Writing, {std::to_string(sent), std::to_string(std::max(total, sent))}));
  });
  applied_.outcome = SendRestore(plan, target, lines);
  if (applied_.outcome.ok && !options_.noStore) Store(lines);
  host_.Progress({});
  return Finish(report);
}

void Apply::Store(CommandSender& sender) {
  if (sender.SendCommand("AT$S")) {
    applied_.stored = applied_.storeWentOut = true;
    return;
  }
  const FailedCommand store{"AT$S", sender.LastFailure(), sender.LastWritten()};
  applied_.storeWentOut = store.wentOut;
  const Failure kind = host_.KindOf(store);
  applied_.storeFailed = {{"line", store.command},
                          {"kind", std::string(FailureName(kind))},
                          {"wentOut", store.wentOut}};
  applied_.ended =
      Outcome::Failed(kind, host_.Say(Msg::ApplyNotStored, {host_.FailedText(store)})).InDocument();
}

Outcome Apply::Finish(std::ostream& report) {
  if (const GroupRestore* failed = FailedGroup(applied_.outcome)) {
    applied_.ended =
        Outcome::Failed(
            FailureOf(failed->failure),
            host_.Say(Msg::ApplyNotStored,
                      {RestoreFailureText(applied_.outcome, sys_.language, host_.Where())}))
            .InDocument();
  }
  if (options_.json) sys_.out << DocumentText(ApplyObject(applied_));
  if (applied_.dialogs.empty()) {
    report << host_.Say(Msg::ApplyNothing) << "\n";
    return Outcome::Done();
  }
  report << RestoreReport(applied_.outcome, applied_.facts.targetVersion, sys_.language,
                          host_.Where());
  if (options_.dryRun) {
    report << host_.Say(Msg::RestoreDryRun, {std::to_string(printed_)}) << "\n";
    return Outcome::Done();
  }
  // A failure's words go to standard error; the document holds them already.
  if (!applied_.ended) return applied_.ended;
  report << host_.Say(Msg::RestoreDone, {std::to_string(LinesSent(applied_.outcome))}) << "\n"
         << host_.Say(applied_.stored ? Msg::ApplyStored : Msg::RestoreStoreHint) << "\n";
  return Outcome::Done();
}

}  // namespace

Outcome ApplyCommand(CommandHost& host) { return Apply(host).Run(); }

}  // namespace k58::cli
