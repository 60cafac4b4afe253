#include "app/Demo.h"

#include <cstdlib>
#include <filesystem>

#include "sim/SimServer.h"

namespace k58 {

DemoAdapters::DemoAdapters() = default;
DemoAdapters::~DemoAdapters() = default;

std::string DemoAdapters::StateFile(const std::string& dir, int portNumber) {
  return (std::filesystem::path(dir) / ("k58ta-demo-COM" + std::to_string(portNumber) + ".state"))
      .string();
}

bool DemoAdapters::Start(const DemoSetup& setup, std::string& error) {
  for (int n = 1; n <= 9; ++n) {
    const std::string variable = "K58TA_COM" + std::to_string(n);
    if (std::getenv(variable.c_str())) continue;
    sim::SimConfig config;
    config.version = setup.version;
    config.transcriptFile = setup.transcriptFile;
    config.failDownload = setup.failUpdate;
    if (!setup.stateDir.empty()) {
      config.stateFile = StateFile(setup.stateDir, n);
      std::error_code ignored;
      if (setup.fresh) std::filesystem::remove(config.stateFile, ignored);
    }
    auto server = std::make_unique<sim::SimServer>(config);
    if (!server->Start()) {
      error = variable + ": " + server->LastError();
      return false;
    }
    ::setenv(variable.c_str(), server->SlavePath().c_str(), 1);
    servers_.push_back(std::move(server));
  }
  return true;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--demo") {
      result.demoVersion = kDefaultDemoVersion;
    } else if (arg.rfind("--demo=", 0) == 0) {
      result.demoVersion = arg.substr(7);
      result.demoFresh = true;
      if (result.demoVersion->empty()) result.error = "--demo= needs a firmware version";
    } else if (arg == "--fail-update") {
      result.failUpdate = true;
    } else if (arg == "--screenshots") {
      if (i + 1 >= args.size()) {
        result.error = "--screenshots needs a folder";
        break;
      }
      result.screenshotDir = args[++i];
    } else if (arg.rfind("--screenshots=", 0) == 0) {
      result.screenshotDir = arg.substr(14);
    } else if (arg == "--transcript") {
      if (i + 1 >= args.size()) {
        result.error = "--transcript needs a file";
        break;
      }
      result.transcriptFile = args[++i];
    } else if (arg == "--help" || arg == "-h") {
      result.help = true;
    } else {
      result.error = "unknown argument: " + arg;
      break;
    }
  }
  if (result.error.empty() && !result.transcriptFile.empty() && !result.demoVersion) {
    result.error = "--transcript is for the simulated adapters of --demo";
  }
  if (result.error.empty() && result.failUpdate && !result.demoVersion) {
    result.error = "--fail-update is for the simulated adapters of --demo";
  }
  return result;
}

}  // namespace k58
