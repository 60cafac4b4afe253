#include "cli/Cli.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/CommandHost.h"
#include "cli/Commands.h"
#include "cli/Failures.h"
#include "cli/LastSpeeds.h"
#include "image/ReadSettingsImage.h"
#include "image/Session.h"
#include "link/EventPump.h"
#include "link/LineTrace.h"
#include "platform/NetAddress.h"
#include "platform/RegularFile.h"
#include "settings/AdapterId.h"
#include "settings/BackupFile.h"
#include "settings/FileIo.h"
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
    // The carriage return goes back to the start of the line and the escape sequence erases what
    // is left of a longer earlier text. The flush is needed because no line end is written.
    err_ << "\r" << text << "\x1b[K" << std::flush;
    shown_ = true;
  }
  void Clear() {
    // Writes only if something is on display, so it can be called before any message, repeatedly,
    // and with progress disabled.
    if (shown_) err_ << "\r\x1b[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
};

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
    session_.opener.language = sys_.language;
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

  Outcome Execute();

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
  void Tell(const std::string& message) override {
    progress_.Clear();
    sys_.err << "k58ta: " << message << "\n";
  }
  Outcome LoadBackup(const SettingsImage& base, Backup& backup) override;
  Outcome ReadImage(SettingsImage& image) override;
  Outcome KeepAutoBackup(const SettingsImage& image, BackupReason reason, std::ostream& report,
                         std::string& path) override;
  // How the run ended, said once: the exit status.
  int Conclude(const Outcome& outcome) {
    progress_.Clear();
    return outcome.Conclude(options_.json, sys_.out, sys_.err);
  }

 private:
  Outcome OpenTrace();
  Outcome Connect();

  const CliOptions& options_;
  CliSystem& sys_;
  NoEventPump events_;
  LineTrace trace_;  // outlives the session that reports to it
  Session session_;
  ProgressLine progress_;
  std::string where_;  // the port as the messages name it
  AdapterId adapter_;  // the one the line was opened to
  std::string said_;   // the port's last diagnostics, already on standard error
  std::optional<std::string> backupText_;  // the backup file, once read
};

Outcome Run::Execute() {
  if (options_.help) {
    sys_.out << Say(Msg::Usage);
    return Outcome::Done();
  }
  if (options_.version) {
    sys_.out << "k58ta " << kProgramVersion << "\n";
    return Outcome::Done();
  }
  const CommandSpec* found = FindCommand(options_.command);
  if (!found) {
    return Outcome::Failed(Failure::Usage, options_.command.empty()
                                               ? Say(Msg::NoCommand)
                                               : Say(Msg::UnknownArgument, {options_.command}));
  }
  const CommandSpec& command = *found;
  // Listing the ports or the backups needs no adapter.
  if (!command.opensPort) return command.run(*this);
  // What would make the command fail is found before the port is touched.
  if (command.before) {
    if (Outcome checked = command.before(*this); !checked) return checked;
  }
  // A change that cannot be undone is confirmed before the port is opened.
  if (Outcome confirmed = ConfirmFirst(*this); !confirmed) return confirmed;
  if (Outcome traced = OpenTrace(); !traced) return traced;
  if (Outcome connected = Connect(); !connected) return connected;
  return command.run(*this);
}

// --trace FILE: every line of the session, from its first.
Outcome Run::OpenTrace() {
  if (options_.trace.empty()) return Outcome::Done();
  FileOpening opening;
  if (!trace_.Open(CreateRegularFile(options_.trace, opening), "k58ta")) {
    const std::string why =
        opening ? std::string(std::strerror(errno)) : FileFaultWords(opening, 0, sys_.language);
    return Outcome::Failed(Failure::File, Say(Msg::CannotWrite, {options_.trace, why}));
  }
  session_.port.SetObserver(&trace_);
  return Outcome::Done();
}

Outcome Run::LoadBackup(const SettingsImage& base, Backup& backup) {
  if (!backupText_) {
    std::string text;
    std::string error;
    if (!ReadFileText(options_.file, kLargestBackup, text, error, sys_.language))
      return Outcome::Failed(Failure::File, Say(Msg::CannotRead, {options_.file, error}));
    backupText_ = std::move(text);
  }
  if (const std::optional<FileFault> fault = ReadBackup(*backupText_, base, backup)) {
    return Outcome::Failed(Failure::File, Say(Msg::FileFault, {options_.file, fault->place,
                                                               FaultText(sys_.language, *fault)}));
  }
  return Outcome::Done();
}

Outcome Run::Connect() {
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
                                 DeviceHolders(path), sys_.device.OpenRemark(), sys_.language);
      sys_.err << "k58ta: " << said_;
    }
    if (said_.empty()) return Outcome::Failed(Failure::Port, Say(Msg::CannotOpen, {where}));
    return Outcome::Failed(Failure::Port, said_).Told();
  }
  if (!port.PreparePort()) {
    port.ClosePort();
    return Outcome::Failed(Failure::Port, Say(Msg::CannotOpen, {where}));
  }
  adapter_ = direct ? AdapterAsOpened(0, path, session_.opener.DevicesPresent())
                    : AdapterAsOpened(number, session_.opener.LastAttempt().mapping.path,
                                      session_.opener.DevicesPresent());
  const std::string key = SpeedKey(adapter_);
  const std::optional<int> last = LastSpeed(sys_.lastSpeedsFile, key);
  const std::vector<int> speeds = SpeedsToTry(options_.speed, last, kSearchSpeeds);
  int answered = 0;
  const SpeedSearch search = IdentifyAtAnySpeed(
      session_,
      [&](int speed) {
        answered = speed;
        progress_.Show(speed == 0 ? Say(Msg::SearchingAtServerSpeed, {where})
                                  : Say(Msg::Searching, {where, std::to_string(speed)}));
      },
      speeds);
  progress_.Clear();
  if (!search.found) {
    const bool onlyNamed = options_.speed && search.why == PortProblem::NoAnswer;
    // A device gone is the port's failure, not the adapter's silence.
    return Outcome::Failed(
        search.why == PortProblem::Missing ? Failure::Port : Failure::NoAdapter,
        onlyNamed ? Say(Msg::NoAdapterAtSpeed, {where, std::to_string(*options_.speed)})
                  : SearchFailureText(sys_.language, search.why, search.refusedSpeeds, where,
                                      LooksLikeNetAddress(path), port.SpeedIsFixed()));
  }
  // A server's own speed (0) is no speed of the device's.
  if (answered != 0 && last != answered) KeepLastSpeed(sys_.lastSpeedsFile, key, answered);
  // An unfinished adapter can be updated, and shown for what it is.
  if (session_.AdapterMode == kUpdateIncomplete && !FindCommand(options_.command)->runsUnfinished)
    return Outcome::Failed(Failure::UpdateIncomplete, Say(Msg::UpdateOnly));
  if (!port.SetWriteTimeouts(0, 10000))
    return Outcome::Failed(Failure::Port, Say(Msg::CannotOpen, {where}));
  return Outcome::Done();
}

Outcome Run::ReadImage(SettingsImage& image) {
  int asked = 0;
  const bool read = ReadSettingsImage(session_.link, image, [&](int done, int total) {
    asked = done;
    progress_.Show(Say(Msg::Reading, {std::to_string(done), std::to_string(total)}));
  });
  progress_.Clear();
  if (read) return Outcome::Done();
  // A broken line is why the adapter "did not answer": say that instead. A
  // query the link took whole held no value the read-out could take.
  const CommandFailure why = session_.link.LastFailure();
  const Failure kind = session_.port.LineFailed()    ? Failure::LineLost
                       : why == CommandFailure::None ? Failure::UnexpectedAnswer
                                                     : FailureOf(why);
  if (why == CommandFailure::Held) return Outcome::Failed(kind, Say(Msg::Held, {where_}));
  if (kind == Failure::LineLost) return Outcome::Failed(kind, Say(Msg::LineFailed, {where_}));
  const Msg words = kind == Failure::Refused    ? Msg::ReadOutRefused
                    : kind == Failure::NoAnswer ? Msg::ReadOutNoAnswer
                                                : Msg::ReadOutUnexpected;
  return Outcome::Failed(kind, Say(Msg::ReadOutFailed, {std::to_string(asked), Say(words)}));
}

// The adapter's settings as read, kept before the first line that changes them.
Outcome Run::KeepAutoBackup(const SettingsImage& image, BackupReason reason, std::ostream& report,
                            std::string& path) {
  const AutoBackups backups(sys_.backupFolder, sys_.now);
  std::string error;
  const bool reset = reason == BackupReason::Defaults;
  if (!backups.Write(image, reason, adapter_, path, error)) {
    return Outcome::Failed(
        Failure::Backup,
        Say(reset ? Msg::AutoBackupFailedReset : Msg::AutoBackupFailed, {backups.Folder(), error}));
  }
  report << Say(reset ? Msg::AutoBackupWrittenReset : Msg::AutoBackupWritten, {path}) << "\n";
  return Outcome::Done();
}

}  // namespace

int RunCli(const CliOptions& options, CliSystem& system) {
  Run run(options, system);
  return run.Conclude(run.Execute());
}

int RunCli(const std::vector<std::string>& args, CliSystem& system) {
  CliOptions options;
  std::string error;
  if (!ParseCliOptions(args, system.language, options, error)) {
    system.err << "k58ta: " << error << "\n" << Text(system.language, Msg::SeeHelp) << "\n";
    // The options did not parse, so whether --json was meant is read off the
    // words themselves, up to the "--" after which every word is a file.
    const auto files = std::find(args.begin(), args.end(), "--");
    const bool json = std::find(args.begin(), files, "--json") != files;
    return Outcome::Failed(Failure::Usage, error).Told().Conclude(json, system.out, system.err);
  }
  return RunCli(options, system);
}

}  // namespace k58::cli
