#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/CliTexts.h"
#include "cli/ExitCodes.h"
#include "link/Clock.h"
#include "link/SerialDevice.h"
#include "platform/SerialDevices.h"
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
  std::string comPortFile;  // read for the last used port; never written
  // Where the COM numbers' devices are found: the running system's unless set.
  const SerialDevicesPresent* devicesPresent = &SystemSerialDevices();
  LocalClock now = LocalNow;  // dates a backup and names an automatic one
  std::string backupFolder;   // of the automatic backups
  // The speed each device last answered at, tried first; empty: none kept.
  std::string lastSpeedsFile;
  // Where a question is answered, and whether a person is there to answer it
  // (standard input is a terminal).
  std::istream* in = nullptr;
  bool interactive = false;
};

// Runs one k58ta command line; returns the exit code.
int RunCli(const std::vector<std::string>& args, CliSystem& system);
int RunCli(const CliOptions& options, CliSystem& system);

}  // namespace k58::cli
