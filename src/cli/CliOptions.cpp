#include "cli/CliOptions.h"

#include "cli/Commands.h"
#include "platform/NetAddress.h"
#include "platform/ParseArguments.h"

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
};

void SingleValue(CLI::Option* option) {
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

}  // namespace

bool ParseCliOptions(const std::vector<std::string>& args, Language language, CliOptions& options,
                     std::string& error) {
  CLI::App app("k58ta");
  app.set_help_flag();  // the help text is our own, in the user's language
  app.allow_extras();
  app.fallthrough();  // the port, device and trace options work after the command too
  std::string port;
  SingleValue(app.add_option("--port", port));
  SingleValue(app.add_option("--device", options.device));
  SingleValue(app.add_option("--trace", options.trace));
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
  }
  app.require_subcommand(0, 1);

  if (const std::optional<ArgumentFault> fault = ParseArguments(app, args)) {
    switch (fault->kind) {
      case ArgumentFault::Kind::MissingValue:
        error = Text(language, Msg::MissingValue, {fault->name});
        break;
      case ArgumentFault::Kind::Unknown:
        error = Text(language, Msg::UnknownArgument, {fault->name});
        break;
      case ArgumentFault::Kind::Other:
        error = fault->message;
        break;
    }
    return false;
  }
  if (!app.get_subcommands().empty()) options.command = app.get_subcommands().front()->get_name();
  if (options.help || options.version) return true;

  if (!port.empty()) {
    if (port.size() != 1 || port[0] < '1' || port[0] > '9') {
      error = Text(language, Msg::BadValue, {"--port", port});
      return false;
    }
    options.port = port[0] - '0';
  }
  if (options.port && !options.device.empty()) {
    error = Text(language, Msg::PortAndDevice);
    return false;
  }
  // A malformed address is refused before anything is tried.
  if (std::string why;
      LooksLikeNetAddress(options.device) && !ParseNetAddress(options.device, why)) {
    error = Text(language, Msg::BadAddress, {options.device, why});
    return false;
  }
  if (options.command.empty()) {
    error = Text(language, Msg::NoCommand);
    return false;
  }
  if (FindCommand(options.command)->takesFile && options.file.empty()) {
    error = Text(language, Msg::MissingValue, {options.command});
    return false;
  }
  return true;
}

}  // namespace k58::cli
