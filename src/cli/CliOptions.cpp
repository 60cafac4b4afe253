#include "cli/CliOptions.h"

#include <algorithm>

#include "cli/Commands.h"
#include "platform/NetAddress.h"
#include "platform/ParseArguments.h"
#include "startup/IdentifyAdapter.h"
#include "startup/PortOverview.h"

namespace k58::cli {
namespace {

// Each option a command may take, and where it lands.
struct CommandFlag {
  CommandOption bit;
  const char* name;
  bool CliOptions::*field;
};

constexpr CommandFlag kFlags[] = {
    {kDryRun, "--dry-run", &CliOptions::dryRun},
    {kNoBackup, "--no-backup", &CliOptions::noBackup},
    {kNoStore, "--no-store", &CliOptions::noStore},
    {kKeepSettings, "--keep-settings", &CliOptions::keepSettings},
    {kClear, "--clear", &CliOptions::clear},
    {kYes, "--yes", &CliOptions::yes},
    {kCsv, "--csv", &CliOptions::csv},
    {kLogRecords, "--log", &CliOptions::logRecords},
    {kAll, "--all", &CliOptions::all},
    {kWithCharges, "--charges", &CliOptions::withCharges},
    {kWithHistory, "--history", &CliOptions::withHistory},
};

// A repeated option takes its last value instead of being an error: --port 1 --port 2 means port
// 2.
void SingleValue(CLI::Option* option) {
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// Every option and command, each landing in its field of `options`; the
// port as written, checked afterwards.
void Declare(CLI::App& app, CliOptions& options, std::string& port, std::string& speed) {
  app.set_help_flag();  // the help text is our own, in the user's language
  app.allow_extras();
  app.fallthrough();  // the port, device and trace options work after the command too
  SingleValue(app.add_option("--port", port));
  SingleValue(app.add_option("--device", options.device));
  SingleValue(app.add_option("--trace", options.trace));
  SingleValue(app.add_option("--speed", speed));
  app.add_flag("-h,--help", options.help);
  app.add_flag("--version", options.version);
  app.add_flag("--json", options.json);
  for (const CommandSpec& spec : Commands()) {
    CLI::App* command = app.add_subcommand(std::string(spec.name));
    command->allow_extras();
    if (spec.takesFile) command->add_option("FILE", options.file);
    command->add_flag("--json", options.json);
    for (const CommandFlag& flag : kFlags) {
      if (spec.options & flag.bit) command->add_flag(flag.name, options.*flag.field);
    }
    if (spec.options & kAdapter) SingleValue(command->add_option("--adapter", options.adapter));
  }
  app.require_subcommand(0, 1);
}

std::string FaultText(const ArgumentFault& fault, Language language) {
  switch (fault.kind) {
    case ArgumentFault::Kind::MissingValue:
      return Text(language, Msg::MissingValue, {fault.name});
    case ArgumentFault::Kind::Unknown:
      return Text(language, Msg::UnknownArgument, {fault.name});
    case ArgumentFault::Kind::Other:
      break;
  }
  return fault.message;
}

// One of the speeds the search tries, as written; nullopt for anything else.
std::optional<int> SearchSpeed(const std::string& text) {
  for (const int speed : kSearchSpeeds) {
    if (text == std::to_string(speed)) return speed;
  }
  return std::nullopt;
}

// What the parser cannot judge, said in the user's words; empty when the
// options hold together.
std::string Inconsistency(const std::string& port, const std::string& speed, Language language,
                          CliOptions& options) {
  if (!port.empty()) {
    if (port.size() != 1 || port[0] < '1' || port[0] > '9')
      return Text(language, Msg::BadValue, {"--port", port});
    options.port = port[0] - '0';
  }
  if (!speed.empty()) {
    options.speed = SearchSpeed(speed);
    if (!options.speed) return Text(language, Msg::BadSpeed, {speed, SpeedList(kSearchSpeeds)});
  }
  if (options.port && !options.device.empty()) return Text(language, Msg::PortAndDevice);
  // A malformed address is refused before anything is tried.
  if (std::string why; LooksLikeNetAddress(options.device) &&
                         !ParseNetAddress(options.device, why, language))
    return Text(language, Msg::BadAddress, {options.device, why});
  if (options.command.empty()) return Text(language, Msg::NoCommand);
  const CommandSpec& command = *FindCommand(options.command);
  if (command.takesFile && options.file.empty())
    return Text(language, Msg::MissingValue, {options.command});
  // Without --clear such a command changes nothing: a --yes there is
  // refused, as it is for a command that asks nothing, so that no one
  // believes something was confirmed.
  if ((command.options & kClear) && options.yes && !options.clear)
    return Text(language, Msg::YesWithoutClear, {options.command});
  if (options.csv && options.json) return Say(language, {"--json or --csv, not both", "--json と --csv は同時に指定できません"});
  if (options.all && !options.adapter.empty())
    return Say(language, {"--adapter or --all, not both", "--adapter と --all は同時に指定できません"});
  return {};
}

bool ParseOnce(const std::vector<std::string>& args, Language language, CliOptions& options,
               std::string& error) {
  CLI::App app("k58ta");
  std::string port;
  std::string speed;
  Declare(app, options, port, speed);
  if (const std::optional<ArgumentFault> fault = ParseArguments(app, args)) {
    error = FaultText(*fault, language);
    return false;
  }
  if (!app.get_subcommands().empty()) options.command = app.get_subcommands().front()->get_name();
  if (options.help || options.version) return true;
  error = Inconsistency(port, speed, language, options);
  return error.empty();
}

// "--" ends the options, and the command may follow it ("k58ta -- show"):
// the same words with that command before the "--"; nullopt when nothing
// follows one.
std::optional<std::vector<std::string>> CommandBeforeDashes(std::vector<std::string> args) {
  const auto dashes = std::find(args.begin(), args.end(), "--");
  if (dashes == args.end() || dashes + 1 == args.end()) return std::nullopt;
  std::iter_swap(dashes, dashes + 1);
  return args;
}

}  // namespace

bool ParseCliOptions(const std::vector<std::string>& args, Language language, CliOptions& options,
                     std::string& error) {
  CliOptions first = options;
  if (ParseOnce(args, language, first, error) || !first.command.empty()) {
    options = first;
    return error.empty();
  }
  if (const auto moved = CommandBeforeDashes(args)) {
    CliOptions again = options;
    std::string why;
    const bool parsed = ParseOnce(*moved, language, again, why);
    if (!again.command.empty()) {
      options = again;
      error = why;
      return parsed;
    }
  }
  options = first;
  return false;
}

}  // namespace k58::cli
