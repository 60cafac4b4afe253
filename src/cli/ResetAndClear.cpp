// k58ta reset: what the main window's 初期値に戻す sends, through the same
// Qt-free code; and the question (or --yes) before it, before the clearing
// of charges and log, and before a firmware update.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "calls/ShiftJis.h"
#include "cli/CommandHost.h"
#include "cli/Commands.h"
#include "settings/SettingsWords.h"
#include "settings/TextTable.h"
#include "startup/FactoryReset.h"

namespace k58::cli {
namespace {

// The question each command asks, or none.
std::optional<Msg> QuestionOf(const CliOptions& options) {
  const CommandSpec* command = FindCommand(options.command);
  if (!command || !command->asks) return std::nullopt;
  if ((command->options & kClear) && !options.clear) return std::nullopt;
  return command->asks;
}

bool SaysYes(std::string answer) {
  answer.erase(
      std::remove_if(answer.begin(), answer.end(), [](unsigned char c) { return std::isspace(c); }),
      answer.end());
  std::transform(answer.begin(), answer.end(), answer.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return answer == "y" || answer == "yes";
}

}  // namespace

Outcome ConfirmFirst(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  const std::optional<Msg> question = QuestionOf(options);
  if (!question || options.yes) return Outcome::Done();
  if (!sys.interactive || !sys.in) {
    if (FindCommand(options.command)->unaskedWithoutTerminal) return Outcome::Done();
    return Outcome::Failed(Failure::Usage, host.Say(Msg::NeedsYes, {options.command}));
  }
  // The file the command would send, for the question that names it.
  std::string size;
  if (!options.file.empty()) {
    std::error_code unknown;
    const std::uintmax_t bytes = std::filesystem::file_size(options.file, unknown);
    size = unknown ? "?" : std::to_string(bytes);
  }
  sys.err << host.Say(*question, {options.file, size}) << " [y/N] " << std::flush;
  std::string answer;
  std::getline(*sys.in, answer);
  if (SaysYes(answer)) return Outcome::Done();
  return Outcome::Failed(Failure::Declined, host.Say(Msg::NotConfirmed));
}

Outcome ResetCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  Session& session = host.Line();
  // With --json the people's report is not printed at all: one document.
  std::ostringstream quiet;
  std::ostream& report = options.json ? quiet : sys.out;
  // The window backs up the settings it read at start-up; here they are read
  // first, for the same backup.
  std::string kept;
  if (!options.noBackup) {
    SettingsImage before;
    if (Outcome read = host.ReadImage(before); !read) return read;
    if (Outcome backedUp = host.KeepAutoBackup(before, BackupReason::Defaults, report, kept);
        !backedUp)
      return backedUp;
  }
  // Once AT&F may have gone out, a failure names the backup that holds the
  // settings before it, in its words and in its document.
  const auto failed = [&](Failure kind, std::string message, bool reset = false) {
    if (!kept.empty()) message += host.Say(Msg::ResetBackupIs, {kept});
    Outcome ended = Outcome::Failed(kind, std::move(message)).InDocument();
    if (options.json) {
      sys.out << DocumentText({{"reset", reset},
                               {"automaticBackup", kept.empty() ? Json() : Json(kept)},
                               {"version", nullptr},
                               {"firmware", nullptr},
                               {"error", ended.ErrorObject()}});
    }
    return ended;
  };
  if (const std::optional<FactoryResetStep> step = ResetToFactorySettings(session)) {
    if (*step == FactoryResetStep::Reset) {
      const FailedCommand reset = FailedOn(session.link, "AT&F");
      // Refused or cut off before it went out: nothing was reset, and the
      // backup is no news.
      if (!reset.wentOut || host.KindOf(reset) == Failure::Refused) return host.Fail(reset);
      return failed(host.KindOf(reset), host.FailedText(reset));
    }
    return failed(Failure::NoAdapter, host.Say(Msg::ResetLostAdapter, {host.Where()}));
  }
  if (session.AdapterMode == kUpdateIncomplete)
    return failed(Failure::UpdateIncomplete, host.Say(Msg::UpdateOnly));
  SettingsImage after;
  // The adapter took AT&F; only its new settings could not be read.
  if (Outcome read = host.ReadImage(after); !read) return failed(read.Kind(), read.Message(), true);
  session.image = after;
  if (options.json) {
    sys.out << DocumentText({{"reset", true},
                             {"automaticBackup", kept.empty() ? Json() : Json(kept)},
                             {"version", sjis::ToUtf8(after.Ati3)},
                             {"firmware", VersionText(after.RomVersion)},
                             {"error", nullptr}});
    return Outcome::Done();
  }
  report << host.Say(Msg::ResetDone, {Printable(after.Ati3)}) << "\n"
         << host.Say(Msg::RestoreStoreHint) << "\n";
  return Outcome::Done();
}

}  // namespace k58::cli
