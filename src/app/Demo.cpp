/*
 * Reads the command line and runs the simulated adapters behind --demo. ParseCommandLine takes
 * Qt's own options out, checks the spelling of --demo, gives the rest to CLI11 and then tests
 * which options go together; the first fault found ends up in CommandLine::error.
 * DemoAdapters::Start puts a server on each free port number from 1 to 9 and publishes its line in
 * the environment as K58TA_COMn, so whatever reads that variable has to come later.
 */
#include "app/Demo.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/ParseArguments.h"
#include "settings/AdapterId.h"
#include "settings/FileIo.h"
#include "sim/SimLink.h"
#include "sim/SimServer.h"

namespace k58 {

DemoAdapters::DemoAdapters() = default;

// The links go while the servers still exist, since members are destroyed only after this body.
// The K58TA_COMn variables stay set.
DemoAdapters::~DemoAdapters() {
  for (Link& link : links_) {
    ForgetOnSignal(link.signalSlot);
    sim::RemoveSlaveLink(link.path, link.slave);
  }
}

std::string DemoAdapters::LineLink(const std::string& dir, int portNumber) {
  return (std::filesystem::path(dir) / (kDemoLinkName + std::to_string(portNumber))).string();
}

// Folder /a and port 3 give /a/k58ta-demo-COM3.state.
std::string DemoAdapters::StateFile(const std::string& dir, int portNumber) {
  return (std::filesystem::path(dir) / ("k58ta-demo-COM" + std::to_string(portNumber) + ".state"))
      .string();
}

// Returns at the first server that fails; those started before it stay in servers_, and their
// variables stay set.
bool DemoAdapters::Start(const DemoSetup& setup, std::string& error) {
  for (int n = 1; n <= 9; ++n) {
    const std::string variable = "K58TA_COM" + std::to_string(n);
    // Only null is tested, so a variable that is set but empty also keeps its port from getting a
    // simulated adapter.
    if (std::getenv(variable.c_str())) continue;
    sim::SimConfig config;
    config.version = setup.version;
    config.transcriptFile = setup.transcriptFile;
    config.failDownload = setup.failUpdate;
    if (!setup.stateDir.empty()) {
      config.stateFile = StateFile(setup.stateDir, n);
      std::error_code ignored;
      // Has to come before the server starts, or it could pick up the old state. A failed removal
      // is not reported.
      if (setup.fresh) std::filesystem::remove(config.stateFile, ignored);
    }
    auto server = std::make_unique<sim::SimServer>(config);
    if (!server->Start()) {
      error = variable + ": " + server->LastError();
      return false;
    }
    std::string line = server->SlavePath();
    // Without a folder, or where something else holds the name, the pty
    // itself: the adapter then has a new name each time.
    std::string ignored;
    if (!setup.stateDir.empty() &&
        sim::MakeSlaveLink(LineLink(setup.stateDir, n), server->SlavePath(), ignored)) {
      line = LineLink(setup.stateDir, n);
      // Recorded only once the symlink is made, so the destructor touches no name that something
      // else holds.
      links_.push_back({line, server->SlavePath(), RemoveOnSignal(line)});
    }
    ::setenv(variable.c_str(), line.c_str(), 1);
    servers_.push_back(std::move(server));
  }
  return true;
}

namespace {

// Takes Qt's "-platform NAME" and "-style NAME" (also "--platform",
// "=NAME") out of the arguments: Qt reads them from argv itself.
std::vector<std::string> WithoutQtOptions(const std::vector<std::string>& args,
                                          CommandLine& result) {
  const std::pair<std::string, std::optional<std::string>*> options[] = {
      {"-platform", &result.platform}, {"-style", &result.style}};
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Drops one dash, so that --platform and -platform both compare as -platform.
    const std::string bare = arg.starts_with("--") ? arg.substr(1) : arg;
    bool taken = false;
    for (const auto& [name, value] : options) {
      if (bare == name) {
        if (i + 1 == args.size()) {
          result.error = name + " needs a name";
          return {};
        }
        *value = args[++i];
        // The value is taken whatever it looks like, even with a leading dash. Moving i on is
        // harmless to the rest of this inner loop, which compares the copy in bare.
        taken = true;
      } else if (bare.starts_with(name + "=")) {
        *value = bare.substr(name.size() + 1);
        taken = true;
      }
    }
    if (!taken) rest.push_back(arg);
  }
  return rest;
}

}  // namespace

// An empty variable counts as unset. With WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0 the answer is
// xcb; with only one of them it is nothing.
std::optional<std::string> DefaultPlatform(const CommandLine& options, const char* qpaPlatform,
                                           const char* waylandDisplay, const char* display) {
  auto set = [](const char* value) { return value && *value; };
  if (options.platform || set(qpaPlatform)) return std::nullopt;
  if (set(waylandDisplay) && set(display)) return "xcb";
  return std::nullopt;
}

CommandLine ParseCommandLine(const std::vector<std::string>& given) {
  CommandLine result;
  const std::vector<std::string> args = WithoutQtOptions(given, result);
  if (!result.error.empty()) return result;
  // CLI11 does not tell "--demo=VERSION" from "--demo", and reads "--demo="
  // as a bare "--demo".
  for (const std::string& arg : args) {
    if (arg == "--demo=") {
      result.error = "--demo= needs a firmware version";
      return result;
    }
    if (arg.starts_with("--demo=")) result.demoFresh = true;
  }
  CLI::App app("k58ta-setup");
  app.set_help_flag();  // the usage text is our own
  app.allow_extras();
  std::string demo;
  std::string screenshots;
  // The braces give the value of a bare flag: --demo stores 1.60, --demo=1.50 stores 1.50, and
  // without the flag the string stays empty.
  app.add_flag(std::string("--demo{") + kDefaultDemoVersion + "}", demo);
  app.add_option("--screenshots", screenshots);
  app.add_flag("--fail-update", result.failUpdate);
  app.add_option("--transcript", result.transcriptFile);
  app.add_option("--trace", result.traceFile);
  app.add_flag("--from-menu", result.fromMenu);
  app.add_flag("-h,--help", result.help);
  app.add_flag("--version", result.version);
  if (const std::optional<ArgumentFault> fault = ParseArguments(app, args)) {
    static const std::map<std::string, std::string> kNeeds = {
        {"--screenshots", "--screenshots needs a folder"},
        {"--transcript", "--transcript needs a file"},
        {"--trace", "--trace needs a file"}};
    if (fault->kind == ArgumentFault::Kind::MissingValue && kNeeds.contains(fault->name)) {
      result.error = kNeeds.at(fault->name);
    } else if (fault->kind == ArgumentFault::Kind::Unknown) {
      result.error = "unknown argument: " + fault->name;
    } else {
      result.error = fault->message;
    }
    return result;
  }
  if (!demo.empty()) result.demoVersion = demo;
  if (app.count("--screenshots")) result.screenshotDir = screenshots;
  // Tested after parsing, so the order of the options does not matter. --screenshots alone does
  // not count as --demo here.
  if (!result.transcriptFile.empty() && !result.demoVersion) {
    result.error = "--transcript is for the simulated adapters of --demo";
  }
  if (result.error.empty() && result.failUpdate && !result.demoVersion) {
    result.error = "--fail-update is for the simulated adapters of --demo";
  }
  return result;
}

}  // namespace k58
