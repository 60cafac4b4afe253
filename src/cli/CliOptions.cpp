#include "cli/CliOptions.h"

#include "platform/NetAddress.h"
#include "platform/ParseArguments.h"

namespace k58::cli {
namespace {

constexpr const char* kCommands[] = {"show",  "backup",  "restore", "apply", "diff",
                                     "store", "reset",   "charges", "log",   "info",
                                     "ports", "backups", "update"};

bool TakesFile(const std::string& command) {
  return command == "backup" || command == "restore" || command == "apply" || command == "diff" ||
         command == "update";
}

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
  for (const char* name : kCommands) {
    CLI::App* command = app.add_subcommand(name);
    command->allow_extras();
    if (TakesFile(name)) command->add_option("FILE", options.file);
    command->add_flag("--json", options.json);
    if (std::string_view(name) == "restore" || std::string_view(name) == "apply") {
      command->add_flag("--dry-run", options.dryRun);
      command->add_flag("--no-backup", options.noBackup);
    }
    if (std::string_view(name) == "apply") command->add_flag("--no-store", options.noStore);
    if (std::string_view(name) == "update")
      command->add_flag("--keep-settings", options.keepSettings);
    if (std::string_view(name) == "reset") command->add_flag("--no-backup", options.noBackup);
    if (std::string_view(name) == "charges" || std::string_view(name) == "log")
      command->add_flag("--clear", options.clear);
    if (std::string_view(name) == "reset" || std::string_view(name) == "charges" ||
        std::string_view(name) == "log")
      command->add_flag("--yes", options.yes);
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
  if (TakesFile(options.command) && options.file.empty()) {
    error = Text(language, Msg::MissingValue, {options.command});
    return false;
  }
  return true;
}

}  // namespace k58::cli
