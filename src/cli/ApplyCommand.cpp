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

using Json = nlohmann::ordered_json;

// What the run found and did, for the report in words and the document.
struct Applied {
  BackupDifferences differences;
  std::vector<const SettingsGroup*> dialogs;  // those that hold a difference, in order
  RestoreOutcome outcome;
  RestoreFacts facts;
  bool stored = false;
  bool storeWentOut = false;  // AT$S reached the wire, taken or not
  Json storeFailed;           // how AT$S failed; null when it did not
};

int LinesSent(const RestoreOutcome& outcome) {
  int sent = 0;
  for (const GroupRestore& group : outcome.groups) sent += static_cast<int>(group.sent.size());
  return sent;
}

std::string ApplyJson(const Applied& applied) {
  const Json restore = RestoreObject(applied.outcome, applied.facts);
  const Json diff = DiffObject(applied.differences);
  Json document = {{"file", restore["file"]},
                   {"changed", !applied.dialogs.empty()},
                   {"differences", diff["differences"]},
                   {"notInFile", diff["notInFile"]},
                   {"firmwareLacks", diff["firmwareLacks"]},
                   {"firmwareCannotHold", diff["firmwareCannotHold"]}};
  for (const auto& [key, value] : restore.items()) {
    if (key != "file" && key != "error") document[key] = value;
  }
  Json& dialogs = document["dialogs"];
  for (std::size_t i = 0; i < dialogs.size(); ++i)
    dialogs[i]["differs"] = applied.outcome.groups[i].chosen;
  // Every line that went out, AT$S too.
  document["linesSent"] = document["linesSent"].get<int>() + (applied.storeWentOut ? 1 : 0);
  document["ok"] = applied.outcome.ok && applied.storeFailed.is_null();
  document["stored"] = applied.stored;
  document["storeFailed"] = applied.storeFailed;
  document["error"] = restore["error"];
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

class Apply {
 public:
  explicit Apply(CommandHost& host) : host_(host), options_(host.Options()), sys_(host.System()) {}
  int Run();

 private:
  int Write(const SettingsImage& target, const Backup& backup, std::ostream& report);
  void Store(CommandSender& sender);
  int Finish(std::ostream& report);

  CommandHost& host_;
  const CliOptions& options_;
  CliSystem& sys_;
  Applied applied_;
  int printed_ = 0;  // lines a dry run printed
};

int Apply::Run() {
  SettingsImage target;
  if (const int code = host_.ReadImage(target); code != kExitOk) return code;
  Backup backup;
  if (const int code = host_.LoadBackup(target, backup); code != kExitOk) return code;
  applied_.differences = CompareWithBackup(target, backup);
  applied_.dialogs = DialogsHolding(applied_.differences);
  applied_.facts = {options_.file, &backup, {}, options_.dryRun, target.RomVersion, {}};

  // With --json the people's report is not printed at all: one document.
  std::ostringstream quiet;
  std::ostream& report = options_.json ? quiet : options_.dryRun ? sys_.err : sys_.out;
  report << host_.Say(Msg::RestoreFile, {Printable(backup.ati3), Printable(backup.date)}) << "\n"
         << Diff(target, backup, sys_.language).text;
  return Write(target, backup, report);
}

int Apply::Write(const SettingsImage& target, const Backup& backup, std::ostream& report) {
  const DialogChoice only = OnlyDialogs(applied_.dialogs);
  std::ostringstream quiet;
  if (applied_.dialogs.empty()) {
    // Nothing to write: the read-out was all that went over the line.
    PrintedLines none(quiet);
    applied_.outcome = Restore(backup.image, target, none, only);
    return Finish(report);
  }
  if (options_.dryRun) {
    PrintedLines printer(options_.json ? quiet : sys_.out);
    applied_.outcome = Restore(backup.image, target, printer, only);
    if (!options_.noStore) printer.SendCommand("AT$S");
    printed_ = printer.count;
    return Finish(report);
  }
  if (!options_.noBackup) {
    if (const int code = host_.KeepAutoBackup(target, BackupReason::Restore, report,
                                              applied_.facts.automaticBackup);
        code != kExitOk)
      return code;
  }
  const int total = RestoreCommandCount(backup.image, target, only) + (options_.noStore ? 0 : 1);
  CountedLines lines(host_.Line().link, [&](int sent) {
    host_.Progress(
        host_.Say(Msg::Writing, {std::to_string(sent), std::to_string(std::max(total, sent))}));
  });
  applied_.outcome = Restore(backup.image, target, lines, only);
  if (applied_.outcome.ok && !options_.noStore) Store(lines);
  host_.Progress({});
  return Finish(report);
}

void Apply::Store(CommandSender& sender) {
  if (sender.SendCommand("AT$S")) {
    applied_.stored = applied_.storeWentOut = true;
    return;
  }
  applied_.storeWentOut = sender.LastWritten();
  const Failure kind = host_.CommandKind();
  const CommandFailure why =
      kind == Failure::LineLost ? CommandFailure::LineLost : sender.LastFailure();
  const std::string text =
      CommandFailedText(sys_.language, why, sender.LastWritten(), "AT$S", host_.Where());
  applied_.storeFailed = {{"line", "AT$S"},
                          {"kind", std::string(FailureName(kind))},
                          {"wentOut", sender.LastWritten()}};
  applied_.facts.error = ErrorObject(kind, host_.Say(Msg::ApplyNotStored, {text}));
}

int Apply::Finish(std::ostream& report) {
  const GroupRestore* failed = FailedGroup(applied_.outcome);
  if (failed) {
    applied_.facts.error = ErrorObject(
        FailureOf(failed->failure),
        host_.Say(Msg::ApplyNotStored,
                  {RestoreFailureText(applied_.outcome, sys_.language, host_.Where())}));
  }
  if (options_.json) sys_.out << ApplyJson(applied_);
  if (applied_.dialogs.empty()) {
    report << host_.Say(Msg::ApplyNothing) << "\n";
    return kExitOk;
  }
  report << RestoreReport(applied_.outcome, applied_.facts.targetVersion, sys_.language,
                          host_.Where());
  if (options_.dryRun) {
    report << host_.Say(Msg::RestoreDryRun, {std::to_string(printed_)}) << "\n";
    return kExitOk;
  }
  if (!applied_.facts.error.is_null()) {
    // The document holds the error; the words go to standard error.
    host_.Tell(applied_.facts.error["message"].get<std::string>());
    return applied_.facts.error["exitStatus"].get<int>();
  }
  report << host_.Say(Msg::RestoreDone, {std::to_string(LinesSent(applied_.outcome))}) << "\n"
         << host_.Say(applied_.stored ? Msg::ApplyStored : Msg::RestoreStoreHint) << "\n";
  return kExitOk;
}

}  // namespace

int ApplyCommand(CommandHost& host) { return Apply(host).Run(); }

}  // namespace k58::cli
