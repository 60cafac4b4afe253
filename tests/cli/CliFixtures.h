/*
 * Runs the command line inside the test process and hands back its exit code and both output
 * streams as strings. RunK58ta fills a CliSystem from its arguments, passes it to RunCli, then
 * gives the arguments, exit code and standard output to KeepJsonDocument before it returns.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "../settings/SettingsFixtures.h"
#include "cli/Cli.h"
#include "support/JsonDocuments.h"
#include "support/RecordedPorts.h"

namespace k58::test {

struct CliResult {
  int code = -1;
  std::string out;
  std::string err;
};

// k58ta run in this process on a device and clock of the test's choosing.
inline CliResult RunK58ta(const std::vector<std::string>& args, SerialDevice& device, Clock& clock,
                          cli::Language language = cli::Language::English, bool progress = false,
                          const std::string& comPortFile = "", const std::string& backupFolder = "",
                          const SerialDevicesPresent& present = NineUarts(),
                          LocalClock now = FixedLocalTime,
                          const std::string& lastSpeedsFile = "") {
  std::ostringstream out;
  std::ostringstream err;
  cli::CliSystem system{device, clock, out, err};
  system.language = language;
  system.progress = progress;
  // With no file named, the path points into a folder that should not exist, so a port number left
  // on the machine cannot steer the test.
  system.comPortFile = comPortFile.empty() ? "/nonexistent/COMPORT.DAT" : comPortFile;
  system.devicesPresent = &present;
  system.now = std::move(now);
  system.backupFolder = backupFolder;
  system.lastSpeedsFile = lastSpeedsFile;
  const int code = cli::RunCli(args, system);
  KeepJsonDocument(args, code, out.str());
  return {code, out.str(), err.str()};
}

}  // namespace k58::test
