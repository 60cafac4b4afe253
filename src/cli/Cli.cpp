#include "cli/Cli.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/CommandHost.h"
#include "cli/Failures.h"
#include "cli/PortsReport.h"
#include "cli/SettingsReport.h"
#include "cli/UpdateCommand.h"
#include "display/CallCharges.h"
#include "display/CallLog.h"
#include "display/ShiftJis.h"
#include "image/AnswerValues.h"
#include "image/ReadSettingsImage.h"
#include "image/Session.h"
#include "link/EventPump.h"
#include "link/ForwardingSender.h"
#include "link/LineTrace.h"
#include "platform/NetAddress.h"
#include "settings/AdapterId.h"
#include "settings/BackupFile.h"
#include "settings/FileIo.h"
#include "settings/Restore.h"
#include "settings/SettingsWords.h"
#include "settings/TextTable.h"
#include "startup/ComPortFile.h"
#include "startup/IdentifyAdapter.h"

namespace k58::cli {
namespace {

// One line on standard error that keeps being rewritten, when that is a
// terminal; nothing otherwise, so a script's logs stay clean.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  void Show(const std::string& text) {
    if (!enabled_) return;
    err_ << "\r" << text << "\x1b[K" << std::flush;
    shown_ = true;
  }
  void Clear() {
    if (shown_) err_ << "\r\x1b[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
};

// Sends through the link and tells the progress line how far it got.
class CountedSender final : public ForwardingSender {
 public:
  CountedSender(CommandSender& next, int total, std::function<void(int, int)> told)
      : ForwardingSender(next), total_(total), told_(std::move(told)) {}
  bool SendCommand(const std::string& command) override {
    told_(++sent_, total_);
    return ForwardingSender::SendCommand(command);
  }

 private:
  int total_;
  int sent_ = 0;
  std::function<void(int, int)> told_;
};

// --dry-run: the lines a restore would send, printed instead.
class PrintingSender final : public CommandSender {
 public:
  explicit PrintingSender(std::ostream& out) : out_(out) {}
  bool SendCommand(const std::string& command) override {
    out_ << command << "\n";
    ++count;
    return true;
  }
  int count = 0;

 private:
  std::ostream& out_;
};

using Json = nlohmann::ordered_json;

// Charges are whole yen. An answer that is not one (a fraction, a stray
// character, beyond 64 bits) is null rather than a number a script misreads.
std::optional<std::int64_t> WholeYen(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::int64_t yen = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), yen);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return yen;
}

Json YenJson(const std::optional<std::int64_t>& yen) { return yen ? Json(*yen) : Json(); }

// The sum of the accumulated charges, exact; null when one is not whole yen.
std::optional<std::int64_t> WholeTotal(const std::array<std::string, 3>& accumulated) {
  std::int64_t total = 0;
  for (const std::string& text : accumulated) {
    const std::optional<std::int64_t> yen = WholeYen(text);
    if (!yen || __builtin_add_overflow(total, *yen, &total)) return std::nullopt;
  }
  return total;
}

std::string Dump(const Json& json) {
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

class Run final : public CommandHost {
 public:
  Run(const CliOptions& options, CliSystem& system)
      : options_(options),
        sys_(system),
        trace_(system.clock),
        session_(system.device, system.clock, events_),
        progress_(system.err, system.progress) {
    // Why a port did not open, in the program's own stream.
    session_.opener.SetDevicesPresent(*sys_.devicesPresent);
    session_.opener.diagnostics = [this](const std::string& text) {
      progress_.Clear();
      sys_.err << "k58ta: " << text;
      said_ = text;
    };
  }
  ~Run() {
    session_.port.ClosePort();
    session_.port.SetObserver(nullptr);
  }

  int Execute();

  const CliOptions& Options() const override { return options_; }
  CliSystem& System() override { return sys_; }
  Session& Line() override { return session_; }
  const AdapterId& Adapter() const override { return adapter_; }
  const std::string& Where() const override { return where_; }
  void Progress(const std::string& text) override {
    if (text.empty())
      progress_.Clear();
    else
      progress_.Show(text);
  }
  // Says why on standard error and, for scripts, in the error document.
  int Fail(Failure kind, const std::string& message) override {
    Tell(message);
    return Answered(kind, message);
  }
  void Tell(const std::string& message) override {
    progress_.Clear();
    sys_.err << "k58ta: " << message << "\n";
  }
  // The error document alone, for a failure already told on standard error.
  int Answered(Failure kind, std::string message) {
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (options_.json) sys_.out << ErrorJson(kind, message);
    return ExitStatus(kind);
  }
  // The link's last command failed: why, in words and kind.
  Failure CommandKind() const override {
    return session_.port.LineFailed() ? Failure::LineLost : FailureOf(session_.link.LastFailure());
  }
  int FailCommand(const std::string& command) override {
    return Fail(FailedOn(session_.link, command));
  }
  int Fail(FailedCommand failed) override {
    if (session_.port.LineFailed()) failed.failure = CommandFailure::LineLost;
    return Fail(
        FailureOf(failed.failure),
        CommandFailedText(sys_.language, failed.failure, failed.wentOut, failed.command, where_));
  }
  int LoadBackup(const SettingsImage& base, Backup& backup) override;
  int ReadImage(SettingsImage& image) override;
  int KeepAutoBackup(const SettingsImage& image, BackupReason reason, std::ostream& report,
                     std::string& path) override;

 private:
  int Connect();
  int Query(const std::string& command, std::string& value);
  int RunCommand();
  int Show();
  int SaveBackup();
  int RestoreBackup();
  int DiffBackup();
  int Store();
  int Charges();
  int Log();
  int Info();
  int Ports();
  int ListBackups();

  const CliOptions& options_;
  CliSystem& sys_;
  NoEventPump events_;
  LineTrace trace_;  // outlives the session that reports to it
  Session session_;
  ProgressLine progress_;
  std::string where_;  // the port as the messages name it
  AdapterId adapter_;  // the one the line was opened to
  std::string said_;   // the port's last diagnostics, already on standard error
};

int Run::Execute() {
  if (options_.help) {
    sys_.out << Say(Msg::Usage);
    return kExitOk;
  }
  if (options_.version) {
    sys_.out << "k58ta " << kProgramVersion << "\n";
    return kExitOk;
  }
  // Listing the ports needs no adapter.
  if (options_.command == "ports") return Ports();
  if (options_.command == "backups") return ListBackups();
  // A bad backup is refused before the port is touched.
  if (options_.command == "restore" || options_.command == "diff" || options_.command == "apply") {
    Backup backup;
    if (const int code = LoadBackup(SettingsImage(), backup); code != kExitOk) return code;
  }
  // Nor is an adapter put into download mode for a file that cannot be sent.
  if (options_.command == "update") {
    if (const int code = CheckFirmwareFile(options_, sys_); code != kExitOk) return code;
  }
  // Nor is the long read-out spent on a backup that has nowhere to go; the
  // file itself is made only once there is something to write.
  if (options_.command == "backup") {
    std::string error;
    if (NewFile probe; !probe.Create(options_.file, error))
      return Fail(Failure::File, Say(Msg::CannotWrite, {options_.file, error}));
  }
  // A change that cannot be undone is confirmed before the port is opened.
  if (const std::optional<int> refused = ConfirmFirst(*this)) return *refused;
  if (!options_.trace.empty()) {
    std::string error;
    if (!trace_.Open(options_.trace, "k58ta", error))
      return Fail(Failure::File, Say(Msg::CannotWrite, {options_.trace, error}));
    session_.port.SetObserver(&trace_);
  }
  if (const int code = Connect(); code != kExitOk) return code;
  return RunCommand();
}

int Run::LoadBackup(const SettingsImage& base, Backup& backup) {
  std::string text;
  std::string error;
  if (!ReadFileText(options_.file, kLargestBackup, text, error, sys_.language))
    return Fail(Failure::File, Say(Msg::CannotRead, {options_.file, error}));
  if (const std::optional<FileFault> fault = ReadBackup(text, base, backup)) {
    return Fail(Failure::File, Say(Msg::FileFault, {options_.file, fault->place,
                                                    FaultText(sys_.language, *fault)}));
  }
  return kExitOk;
}

int Run::Connect() {
  SerialPort& port = session_.port;
  const bool direct = !options_.device.empty();
  // COMPORT.DAT is read only when it decides the port.
  int number = options_.port.value_or(1);
  if (!direct && !options_.port) {
    std::string problem;
    number = ReadComPortFile(sys_.comPortFile, problem);
    if (!problem.empty())
      sys_.err << "k58ta: " << Say(Msg::CannotRead, {sys_.comPortFile, problem}) << "\n";
  }
  session_.ComPortNumber = number;
  const std::string path = direct ? options_.device : session_.opener.DevicePath(number);
  const std::string where =
      direct ? path : Say(Msg::PortName, {std::to_string(number), path.empty() ? "—" : path});
  where_ = where;
  // Each failure is said once: the port's diagnostics have said why COMn did
  // not open; a device named directly is explained here.
  if (!(direct ? port.OpenDevice(options_.device) : session_.OpenComPort(number))) {
    progress_.Clear();
    if (direct) {
      PortMapping named;
      named.path = path;
      said_ = ExplainOpenFailure(named, sys_.device.LastOpenError(), InspectDevice(path),
                                 sys_.device.OpenRemark());
      sys_.err << "k58ta: " << said_;
    }
    return Answered(Failure::Port, said_.empty() ? Say(Msg::CannotOpen, {where}) : said_);
  }
  if (!port.PreparePort()) {
    port.ClosePort();
    return Fail(Failure::Port, Say(Msg::CannotOpen, {where}));
  }
  PortProblem why = PortProblem::NoAnswer;
  const bool found = IdentifyAtAnySpeed(
      session_,
      [&](int speed) {
        progress_.Show(speed == 0 ? Say(Msg::SearchingAtServerSpeed, {where})
                                  : Say(Msg::Searching, {where, std::to_string(speed)}));
      },
      &why);
  progress_.Clear();
  if (!found) {
    const Msg said = SearchFailure(why, LooksLikeNetAddress(path), port.SpeedIsFixed());
    return Fail(Failure::NoAdapter, Say(said, {where}));
  }
  adapter_ = direct ? AdapterAsOpened(0, path, session_.opener.DevicesPresent())
                    : AdapterAsOpened(number, session_.opener.LastAttempt().mapping.path,
                                      session_.opener.DevicesPresent());
  // An unfinished adapter can be updated, and shown for what it is.
  if (session_.AdapterMode == kUpdateIncomplete && options_.command != "update" &&
      options_.command != "info")
    return Fail(Failure::UpdateIncomplete, Say(Msg::UpdateOnly));
  if (!port.SetWriteTimeouts(0, 10000)) return Fail(Failure::Port, Say(Msg::CannotOpen, {where}));
  return kExitOk;
}

int Run::RunCommand() {
  const std::string& c = options_.command;
  if (c == "show") return Show();
  if (c == "backup") return SaveBackup();
  if (c == "restore") return RestoreBackup();
  if (c == "diff") return DiffBackup();
  if (c == "apply") return ApplyCommand(*this);
  if (c == "store") return Store();
  if (c == "reset") return ResetCommand(*this);
  // Cleared as the windows clear them, then read back as they show them.
  if (c == "charges" && options_.clear) {
    if (const int code = ClearChargesCommand(*this); code != kExitOk) return code;
  }
  if (c == "charges") return Charges();
  if (c == "log" && options_.clear) {
    if (const int code = ClearLogCommand(*this); code != kExitOk) return code;
  }
  if (c == "log") return Log();
  if (c == "update") return UpdateCommand(*this);
  return Info();
}

int Run::ReadImage(SettingsImage& image) {
  int asked = 0;
  const bool read = ReadSettingsImage(session_.link, image, [&](int done, int total) {
    asked = done;
    progress_.Show(Say(Msg::Reading, {std::to_string(done), std::to_string(total)}));
  });
  progress_.Clear();
  if (read) return kExitOk;
  // A broken line is why the adapter "did not answer": say that instead. A
  // query the link took whole held no value the read-out could take.
  const CommandFailure why = session_.link.LastFailure();
  const Failure kind = session_.port.LineFailed()    ? Failure::LineLost
                       : why == CommandFailure::None ? Failure::UnexpectedAnswer
                                                     : FailureOf(why);
  if (kind == Failure::LineLost) return Fail(kind, Say(Msg::LineFailed, {where_}));
  const Msg words = kind == Failure::Refused    ? Msg::ReadOutRefused
                    : kind == Failure::NoAnswer ? Msg::ReadOutNoAnswer
                                                : Msg::ReadOutUnexpected;
  return Fail(kind, Say(Msg::ReadOutFailed, {std::to_string(asked), Say(words)}));
}

int Run::Show() {
  SettingsImage image;
  if (const int code = ReadImage(image); code != kExitOk) return code;
  sys_.out << (options_.json ? ShowJson(image) : ShowTable(image, sys_.language));
  return kExitOk;
}

int Run::SaveBackup() {
  SettingsImage image;
  if (const int code = ReadImage(image); code != kExitOk) return code;
  const std::string text = BackupText(image, IsoDate(sys_.now()), adapter_);
  std::string error;
  NewFile file;
  if (!file.Create(options_.file, error) || !file.Commit(text, error))
    return Fail(Failure::File, Say(Msg::CannotWrite, {options_.file, error}));
  Backup check;
  if (const std::optional<FileFault> fault = ReadBackup(text, image, check)) {
    sys_.err << "k58ta: "
             << Say(Msg::BackupWarning, {fault->place + ": " + FaultText(sys_.language, *fault)})
             << "\n";
  }
  if (options_.json) {
    sys_.out << Dump({{"file", options_.file},
                      {"entries", check.present.size()},
                      {"version", sjis::ToUtf8(image.Ati3)},
                      {"adapter", AdapterObject(adapter_)}});
    return kExitOk;
  }
  sys_.out << Say(Msg::BackupWritten,
                  {options_.file, std::to_string(check.present.size()), Printable(image.Ati3)})
           << "\n";
  return kExitOk;
}

int Run::RestoreBackup() {
  SettingsImage target;
  if (const int code = ReadImage(target); code != kExitOk) return code;
  Backup backup;
  if (const int code = LoadBackup(target, backup); code != kExitOk) return code;
  // With --json the people's report is not printed at all: one document.
  std::ostringstream quiet;
  std::ostream& report = options_.json ? quiet : options_.dryRun ? sys_.err : sys_.out;
  RestoreFacts facts{options_.file, &backup, {}, options_.dryRun, target.RomVersion, {}};
  if (!options_.dryRun && !options_.noBackup) {
    if (const int code =
            KeepAutoBackup(target, BackupReason::Restore, report, facts.automaticBackup);
        code != kExitOk)
      return code;
  }
  report << Say(Msg::RestoreFile, {Printable(backup.ati3), Printable(backup.date)}) << "\n";

  RestoreOutcome outcome;
  int sent = 0;
  if (options_.dryRun) {
    PrintingSender printer(options_.json ? quiet : sys_.out);
    outcome = Restore(backup.image, target, printer);
    sent = printer.count;
  } else {
    CountedSender counted(
        session_.link, RestoreCommandCount(backup.image, target), [&](int done, int total) {
          sent = done;
          progress_.Show(Say(Msg::Writing, {std::to_string(done), std::to_string(total)}));
        });
    outcome = Restore(backup.image, target, counted);
    progress_.Clear();
  }
  // What was sent is told even when a line failed; the document then holds
  // the error too, so that a script finds it where every command puts it.
  const GroupRestore* failed = FailedGroup(outcome);
  const Failure kind = failed ? FailureOf(failed->failure) : Failure::Refused;
  const std::string why = RestoreFailureText(outcome, sys_.language, where_);
  if (failed) facts.error = ErrorObject(kind, why);
  if (options_.json) sys_.out << RestoreJson(outcome, facts);
  report << RestoreReport(outcome, target.RomVersion, sys_.language, where_);
  if (const std::string unwritten = UnwrittenEntries(backup); !unwritten.empty())
    report << Say(Msg::RestoreNoDialog, {unwritten}) << "\n";
  if (options_.dryRun) {
    report << Say(Msg::RestoreDryRun, {std::to_string(sent)}) << "\n";
    return kExitOk;
  }
  if (failed) {
    Tell(why);
    return ExitStatus(kind);
  }
  report << Say(Msg::RestoreDone, {std::to_string(sent)}) << "\n"
         << Say(Msg::RestoreStoreHint) << "\n";
  return kExitOk;
}

// The adapter's settings as read, kept before the first line that changes them.
int Run::KeepAutoBackup(const SettingsImage& image, BackupReason reason, std::ostream& report,
                        std::string& path) {
  const AutoBackups backups(sys_.backupFolder, sys_.now);
  std::string error;
  const bool reset = reason == BackupReason::Defaults;
  if (!backups.Write(image, reason, adapter_, path, error)) {
    return Fail(Failure::Backup, Say(reset ? Msg::AutoBackupFailedReset : Msg::AutoBackupFailed,
                                     {backups.Folder(), error}));
  }
  report << Say(reset ? Msg::AutoBackupWrittenReset : Msg::AutoBackupWritten, {path}) << "\n";
  return kExitOk;
}

int Run::ListBackups() {
  const AutoBackups backups(sys_.backupFolder, sys_.now);
  std::vector<BackupListing> found;
  std::string error;
  if (!backups.List(found, error))
    return Fail(Failure::File, Say(Msg::CannotRead, {backups.Folder(), error}));
  if (options_.json) {
    sys_.out << BackupsJson(backups.Folder(), found);
    return kExitOk;
  }
  if (found.empty()) {
    sys_.out << Say(Msg::BackupsNone, {backups.Folder()}) << "\n";
    return kExitOk;
  }
  sys_.out << BackupsTable(found, sys_.language);
  return kExitOk;
}

int Run::DiffBackup() {
  SettingsImage adapter;
  if (const int code = ReadImage(adapter); code != kExitOk) return code;
  Backup backup;
  if (const int code = LoadBackup(adapter, backup); code != kExitOk) return code;
  if (options_.json) {
    int differences = 0;
    sys_.out << DiffJson(adapter, backup, differences);
    return differences == 0 ? kExitOk : kExitDifferent;
  }
  const DiffReport report = Diff(adapter, backup, sys_.language);
  sys_.out << report.text;
  return report.differences == 0 ? kExitOk : kExitDifferent;
}

int Run::Store() {
  if (!session_.link.SendCommand("AT$S")) return FailCommand("AT$S");
  sys_.out << (options_.json ? Dump({{"stored", true}}) : Say(Msg::Stored) + "\n");
  return kExitOk;
}

// The value in the answer to a query, as the read-out takes a whole value,
// decoded as the information window decodes it.
int Run::Query(const std::string& command, std::string& value) {
  std::string text;
  if (!session_.link.QueryCommand(command, text)) return FailCommand(command);
  const std::optional<std::string> taken = answer::WholeValue(text, command + " = ");
  if (!taken) return Fail(NoValueIn(command));
  value = sjis::ToUtf8(*taken);
  return kExitOk;
}

// The charges as the adapter gives them and the total, as the charge
// window reads and shows them.
int Run::Charges() {
  ChargeTexts texts;
  if (auto failed = QueryLastCallCharges(session_.link, texts.lastCall)) return Fail(*failed);
  if (auto failed = QueryAccumulatedCharges(session_.link, texts.accumulated)) return Fail(*failed);
  const double total = ChargeTotal(texts.accumulated);
  if (options_.json) {
    Json ports = Json::object();
    for (int port : {1, 2, 0}) {
      ports[port == 0 ? "data" : "tel" + std::to_string(port)] = {
          {"port", PortName(Language::Japanese, port)},
          {"last", YenJson(WholeYen(texts.lastCall[port]))},
          {"accumulated", YenJson(WholeYen(texts.accumulated[port]))}};
    }
    sys_.out << Dump(
        {{"unit", "yen"}, {"ports", ports}, {"total", YenJson(WholeTotal(texts.accumulated))}});
    return kExitOk;
  }
  const std::string yen = Say(Msg::Yen);
  const auto shown = [&](const std::string& text) { return Printable(sjis::ToUtf8(text)) + yen; };
  std::vector<std::vector<std::string>> rows = {
      {"", Say(Msg::ChargesLast), Say(Msg::ChargesAccumulated)}};
  for (int port : {1, 2, 0})
    rows.push_back({PortName(sys_.language, port), shown(texts.lastCall[port]),
                    shown(texts.accumulated[port])});
  rows.push_back({Say(Msg::ChargesTotal), "", FormatTotal(total) + yen});
  sys_.out << Tabulated(rows);
  return kExitOk;
}

// The log's records, decoded as the log window decodes them.
int Run::Log() {
  std::string raw;
  if (auto failed = QueryLog(session_.link, raw)) return Fail(*failed);
  const std::vector<std::string> records = LogRecords(raw);
  if (options_.json) {
    sys_.out << Dump({{"lines", records}});
    return kExitOk;
  }
  for (const std::string& record : records) sys_.out << Printable(record) << "\n";
  return kExitOk;
}

int Run::Info() {
  // An unfinished adapter is shown too, for an inventory to see it, with the
  // exit status that says only an update can run.
  const bool unfinished = session_.AdapterMode == kUpdateIncomplete;
  std::string version;
  std::string product;
  if (const int code = Query("ATI3", version); code != kExitOk) return code;
  // The loader of an unfinished adapter need not know its product name.
  std::string text;
  std::optional<std::string> named;
  if (unfinished) {
    if (session_.link.QueryCommand("ATI4", text)) named = answer::WholeValue(text, "ATI4 = ");
    if (named) product = sjis::ToUtf8(*named);
  } else {
    if (const int code = Query("ATI4", product); code != kExitOk) return code;
    named = product;
  }
  if (options_.json) {
    const std::optional<float> firmware = answer::VersionFromIdentification(version);
    Json document = {{"version", version},
                     {"firmware", unfinished ? Json("0.00")
                                  : firmware ? Json(VersionText(*firmware))
                                             : Json()},
                     {"productName", named ? Json(product) : Json()},
                     {"unfinished", unfinished},
                     {"k58ta", kProgramVersion},
                     {"adapter", AdapterObject(adapter_)}};
    if (unfinished)
      document["error"] = ErrorObject(Failure::UpdateIncomplete, Say(Msg::UpdateOnly));
    sys_.out << Dump(document);
  } else {
    sys_.out << Tabulated(
        {{Say(Msg::Version), Printable(version)}, {Say(Msg::ProductName), Printable(product)}});
  }
  if (!unfinished) return kExitOk;
  // The document says it already.
  Tell(Say(Msg::UpdateOnly));
  return ExitStatus(Failure::UpdateIncomplete);
}

int Run::Ports() {
  std::vector<std::string> warnings;
  const PortTable table = MapComPorts(*sys_.devicesPresent, &warnings);
  for (const std::string& warning : warnings) sys_.err << "k58ta: " << warning << "\n";
  sys_.out << (options_.json ? PortsJson(table) : PortsTable(table, sys_.language));
  return kExitOk;
}

}  // namespace

int RunCli(const CliOptions& options, CliSystem& system) {
  Run run(options, system);
  return run.Execute();
}

int RunCli(const std::vector<std::string>& args, CliSystem& system) {
  CliOptions options;
  std::string error;
  if (!ParseCliOptions(args, system.language, options, error)) {
    system.err << "k58ta: " << error << "\n" << Text(system.language, Msg::SeeHelp) << "\n";
    // The options did not parse, so whether --json was meant is read off the
    // words themselves, up to the "--" after which every word is a file.
    const auto files = std::find(args.begin(), args.end(), "--");
    if (std::find(args.begin(), files, "--json") != files)
      system.out << ErrorJson(Failure::Usage, error);
    return ExitStatus(Failure::Usage);
  }
  return RunCli(options, system);
}

}  // namespace k58::cli
