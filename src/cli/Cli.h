#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/CliTexts.h"
#include "link/Clock.h"
#include "link/SerialDevice.h"
#include "settings/AutoBackups.h"

namespace k58::cli {

// What k58ta runs on: the line, the time, where its output goes.
struct CliSystem {
  CliSystem(SerialDevice& line, Clock& time, std::ostream& output, std::ostream& errors)
      : device(line), clock(time), out(output), err(errors) {}

  SerialDevice& device;
  Clock& clock;
  std::ostream& out;
  std::ostream& err;
  Language language = Language::English;
  // Standard error is a terminal: a progress line is shown there.
  bool progress = false;
  std::string comPortFile;    // read for the last used port; never written
  LocalClock now = LocalNow;  // dates a backup and names an automatic one
  std::string backupFolder;   // of the automatic backups
};

// Runs one k58ta command line; returns the exit code.
int RunCli(const std::vector<std::string>& args, CliSystem& system);
int RunCli(const CliOptions& options, CliSystem& system);

}  // namespace k58::cli
