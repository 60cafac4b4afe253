#include "cli/Cli.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/PortsReport.h"
#include "cli/SettingsReport.h"
#include "cli/UpdateCommand.h"
#include "image/AnswerValues.h"
#include "image/ReadSettingsImage.h"
#include "link/EventPump.h"
#include "link/LineTrace.h"
#include "settings/AdapterId.h"
#include "settings/BackupFile.h"
#include "settings/FileIo.h"
#include "settings/Restore.h"
#include "settings/SettingsWords.h"
#include "settings/TextTable.h"
#include "startup/ComPortFile.h"
#include "startup/IdentifyAdapter.h"
#include "startup/Session.h"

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
class CountedSender final : public CommandSender {
 public:
  CountedSender(CommandSender& next, int total, std::function<void(int, int)> told)
      : next_(next), total_(total), told_(std::move(told)) {}
  bool SendCommand(const std::string& command) override {
    told_(++sent_, total_);
    return next_.SendCommand(command);
  }

 private:
  CommandSender& next_;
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

std::string Dump(const Json& json) {
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string PlainNumber(double value) {
  char text[64];
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.15g", value);
  }
  return text;
}

class Run {
 public:
  Run(const CliOptions& options, CliSystem& system)
      : options_(options),
        sys_(system),
        trace_(system.clock),
        session_(system.device, system.clock, events_),
        progress_(system.err, system.progress) {
    // Why a port did not open, in the program's own stream.
    session_.port.SetDevicesPresent(*sys_.devicesPresent);
    session_.port.diagnostics = [this](const std::string& text) {
      progress_.Clear();
      sys_.err << "k58ta: " << text;
    };
  }
  ~Run() {
    session_.port.ClosePort();
    session_.port.SetObserver(nullptr);
  }

  int Execute();

 private:
  std::string Say(Msg message, std::initializer_list<std::string_view> args = {}) const {
    return Text(sys_.language, message, args);
  }
  int Fail(int code, const std::string& message) {
    progress_.Clear();
    // A broken line is why the adapter "did not answer": say that instead.
    const bool broken = code == kExitAdapterError && session_.port.LineFailed();
    sys_.err << "k58ta: " << (broken ? Say(Msg::LineFailed, {where_}) : message) << "\n";
    return code;
  }
  int LoadBackup(const SettingsImage& base, Backup& backup);
  int Connect();
  int ReadImage(SettingsImage& image);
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
  int KeepAutoBackup(const SettingsImage& target, std::ostream& report, std::string& path);
  int ListBackups();

  const CliOptions& options_;
  CliSystem& sys_;
  NoEventPump events_;
  LineTrace trace_;  // outlives the session that reports to it
  Session session_;
  ProgressLine progress_;
  NewFile backupFile_;
  std::string where_;  // the port as the messages name it
  AdapterId adapter_;  // the one the line was opened to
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
  if (options_.command == "restore" || options_.command == "diff") {
    Backup backup;
    if (const int code = LoadBackup(SettingsImage(), backup); code != kExitOk) return code;
  }
  // Nor is an adapter put into download mode for a file that cannot be sent.
  if (options_.command == "update") {
    if (const int code = CheckFirmwareFile(options_, sys_); code != kExitOk) return code;
  }
  // Nor is the long read-out spent on a backup that has nowhere to go.
  if (options_.command == "backup") {
    std::string error;
    if (!backupFile_.Create(options_.file, error))
      return Fail(kExitFileError, Say(Msg::CannotWrite, {options_.file, error}));
  }
  if (!options_.trace.empty()) {
    std::string error;
    if (!trace_.Open(options_.trace, "k58ta", error))
      return Fail(kExitFileError, Say(Msg::CannotWrite, {options_.trace, error}));
    session_.port.SetObserver(&trace_);
  }
  if (const int code = Connect(); code != kExitOk) return code;
  return RunCommand();
}

int Run::LoadBackup(const SettingsImage& base, Backup& backup) {
  std::string text;
  std::string error;
  if (!ReadFileText(options_.file, kLargestBackup, text, error))
    return Fail(kExitFileError, Say(Msg::CannotRead, {options_.file, error}));
  if (const std::optional<FileFault> fault = ReadBackup(text, base, backup)) {
    return Fail(kExitFileError, Say(Msg::FileFault, {options_.file, fault->place,
                                                     FaultText(sys_.language, *fault)}));
  }
  return kExitOk;
}

int Run::Connect() {
  SerialPort& port = session_.port;
  const bool direct = !options_.device.empty();
  const int number = options_.port.value_or(ReadComPortFile(sys_.comPortFile));
  session_.ComPortNumber = number;
  const std::string path = direct ? options_.device : port.DevicePath(number);
  const std::string where =
      direct ? path : Say(Msg::PortName, {std::to_string(number), path.empty() ? "—" : path});
  where_ = where;
  // Each failure is said once: the port's diagnostics have said why COMn did
  // not open; a device named directly is explained here.
  if (!(direct ? port.OpenDevice(options_.device) : port.OpenPort(number))) {
    progress_.Clear();
    if (direct) {
      PortMapping named;
      named.path = path;
      sys_.err << "k58ta: "
               << ExplainOpenFailure(named, sys_.device.LastOpenError(), InspectDevice(path));
    }
    return kExitNoAdapter;
  }
  if (!port.PreparePort()) {
    port.ClosePort();
    return Fail(kExitNoAdapter, Say(Msg::CannotOpen, {where}));
  }
  const bool found = IdentifyAtAnySpeed(session_, [&](int speed) {
    progress_.Show(Say(Msg::Searching, {where, std::to_string(speed)}));
  });
  progress_.Clear();
  if (!found) return Fail(kExitNoAdapter, Say(Msg::NoAdapter, {where}));
  adapter_ = direct
                 ? AdapterAsOpened(0, path, port.DevicesPresent())
                 : AdapterAsOpened(number, port.OpenFailure().mapping.path, port.DevicesPresent());
  // An unfinished adapter can be updated, and shown for what it is.
  if (session_.AdapterMode == kUpdateIncomplete && options_.command != "update" &&
      options_.command != "info")
    return Fail(kExitUpdateOnly, Say(Msg::UpdateOnly));
  if (!port.SetWriteTimeouts(0, 10000)) return Fail(kExitNoAdapter, Say(Msg::CannotOpen, {where}));
  return kExitOk;
}

int Run::RunCommand() {
  const std::string& c = options_.command;
  if (c == "show") return Show();
  if (c == "backup") return SaveBackup();
  if (c == "restore") return RestoreBackup();
  if (c == "diff") return DiffBackup();
  if (c == "store") return Store();
  if (c == "charges") return Charges();
  if (c == "log") return Log();
  if (c == "update") {
    CommandContext context{
        options_,
        sys_,
        session_,
        adapter_,
        [this](const std::string& text) { progress_.Show(text); },
        [this] { progress_.Clear(); },
        [this](int code, const std::string& message) { return Fail(code, message); },
        [this](SettingsImage& image) { return ReadImage(image); }};
    return RunUpdate(context);
  }
  return Info();
}

int Run::ReadImage(SettingsImage& image) {
  int asked = 0;
  const bool read = ReadSettingsImage(session_.link, image, [&](int done, int total) {
    asked = done;
    progress_.Show(Say(Msg::Reading, {std::to_string(done), std::to_string(total)}));
  });
  progress_.Clear();
  if (!read) return Fail(kExitAdapterError, Say(Msg::ReadOutFailed, {std::to_string(asked)}));
  return kExitOk;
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
  if (!backupFile_.Commit(text, error))
    return Fail(kExitFileError, Say(Msg::CannotWrite, {options_.file, error}));
  Backup check;
  if (const std::optional<FileFault> fault = ReadBackup(text, image, check)) {
    sys_.err << "k58ta: "
             << Say(Msg::BackupWarning, {fault->place + ": " + FaultText(sys_.language, *fault)})
             << "\n";
  }
  if (options_.json) {
    sys_.out << Dump({{"file", options_.file},
                      {"entries", check.present.size()},
                      {"ati3", image.Ati3},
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
  RestoreFacts facts{options_.file, &backup, {}, options_.dryRun, target.RomVersion};
  if (!options_.dryRun && !options_.noBackup) {
    if (const int code = KeepAutoBackup(target, report, facts.automaticBackup); code != kExitOk)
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
  // What was sent is told even when the adapter refused a line.
  if (options_.json) sys_.out << RestoreJson(outcome, facts);
  report << RestoreReport(outcome, target.RomVersion, sys_.language);
  if (const std::string unwritten = UnwrittenEntries(backup); !unwritten.empty())
    report << Say(Msg::RestoreNoDialog, {unwritten}) << "\n";
  if (options_.dryRun) {
    report << Say(Msg::RestoreDryRun, {std::to_string(sent)}) << "\n";
    return kExitOk;
  }
  if (!outcome.ok) {
    const GroupRestore& failed = *std::find_if(outcome.groups.begin(), outcome.groups.end(),
                                               [](const GroupRestore& g) { return g.failed; });
    return Fail(kExitAdapterError, Say(Msg::Refused, {failed.sent.back()}));
  }
  report << Say(Msg::RestoreDone, {std::to_string(sent)}) << "\n"
         << Say(Msg::RestoreStoreHint) << "\n";
  return kExitOk;
}

// The adapter's settings as read, kept before the restore sends its first line.
int Run::KeepAutoBackup(const SettingsImage& target, std::ostream& report, std::string& path) {
  const AutoBackups backups(sys_.backupFolder, sys_.now);
  std::string error;
  if (!backups.Write(target, BackupReason::Restore, adapter_, path, error))
    return Fail(kExitFileError, Say(Msg::AutoBackupFailed, {backups.Folder(), error}));
  report << Say(Msg::AutoBackupWritten, {path}) << "\n";
  return kExitOk;
}

int Run::ListBackups() {
  const AutoBackups backups(sys_.backupFolder, sys_.now);
  std::vector<BackupListing> found;
  std::string error;
  if (!backups.List(found, error))
    return Fail(kExitFileError, Say(Msg::CannotRead, {backups.Folder(), error}));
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
  if (!session_.link.SendCommand("AT$S"))
    return Fail(kExitAdapterError, Say(Msg::Refused, {"AT$S"}));
  sys_.out << (options_.json ? Dump({{"stored", true}}) : Say(Msg::Stored) + "\n");
  return kExitOk;
}

// The value in the answer to a query, as the read-out takes a whole value.
int Run::Query(const std::string& command, std::string& value) {
  std::string text;
  std::optional<std::string> taken;
  if (session_.link.QueryCommand(command, text)) taken = answer::WholeValue(text, command + " = ");
  if (!taken) return Fail(kExitAdapterError, Say(Msg::QueryFailed, {command}));
  value = Printable(*taken);
  return kExitOk;
}

int Run::Charges() {
  std::array<std::string, 3> last;
  std::array<std::string, 3> accumulated;
  for (int port = 0; port < 3; ++port) {
    if (const int code = Query("AT\\Y" + std::to_string(port), last[port]); code != kExitOk)
      return code;
  }
  double total = 0.0;
  for (int port = 0; port < 3; ++port) {
    const std::string command = "AT\\C" + std::to_string(port) + "0";
    if (const int code = Query(command, accumulated[port]); code != kExitOk) return code;
    total += answer::LenientNumber(accumulated[port]);
  }
  if (options_.json) {
    Json ports = Json::object();
    for (int port : {1, 2, 0}) {
      ports[port == 0 ? "data" : "tel" + std::to_string(port)] = {
          {"port", PortName(Language::Japanese, port)},
          {"last", last[port]},
          {"accumulated", accumulated[port]}};
    }
    sys_.out << Dump({{"unit", "yen"}, {"ports", ports}, {"total", total}});
    return kExitOk;
  }
  const std::string yen = Say(Msg::Yen);
  std::vector<std::vector<std::string>> rows = {
      {"", Say(Msg::ChargesLast), Say(Msg::ChargesAccumulated)}};
  for (int port : {1, 2, 0})
    rows.push_back({PortName(sys_.language, port), last[port] + yen, accumulated[port] + yen});
  rows.push_back({Say(Msg::ChargesTotal), "", PlainNumber(total) + yen});
  sys_.out << Tabulated(rows);
  return kExitOk;
}

int Run::Log() {
  static constexpr std::string_view kKey = "AT\\H0 =";
  std::string text;
  if (!session_.link.QueryCommand("AT\\H0", text))
    return Fail(kExitAdapterError, Say(Msg::QueryFailed, {"AT\\H0"}));
  // The records follow the key and its line end; without the key, from the
  // ninth character.
  const std::size_t start = answer::FindKey(text, kKey) + kKey.size() + 1;
  std::string records;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    records += text[i] == '\0' ? ' ' : text[i];
  }
  if (options_.json) {
    Json lines = Json::array();
    std::istringstream in(records);
    for (std::string line; std::getline(in, line);) lines.push_back(Printable(line));
    sys_.out << Dump({{"lines", lines}});
    return kExitOk;
  }
  sys_.out << Printable(records);
  if (!records.empty() && records.back() != '\n') sys_.out << "\n";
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
  if (session_.link.QueryCommand("ATI4", text)) named = answer::WholeValue(text, "ATI4 = ");
  if (named) {
    product = Printable(*named);
  } else if (!unfinished) {
    return Fail(kExitAdapterError, Say(Msg::QueryFailed, {"ATI4"}));
  }
  if (options_.json) {
    const std::optional<float> firmware = answer::VersionFromIdentification(version);
    sys_.out << Dump({{"version", version},
                      {"firmware", unfinished ? Json("0.00")
                                   : firmware ? Json(VersionText(*firmware))
                                              : Json()},
                      {"productName", named ? Json(product) : Json()},
                      {"unfinished", unfinished},
                      {"k58ta", kProgramVersion},
                      {"adapter", AdapterObject(adapter_)}});
  } else {
    sys_.out << Tabulated({{Say(Msg::Version), version}, {Say(Msg::ProductName), product}});
  }
  if (unfinished) return Fail(kExitUpdateOnly, Say(Msg::UpdateOnly));
  return kExitOk;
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
    return kExitUsage;
  }
  return RunCli(options, system);
}

}  // namespace k58::cli
