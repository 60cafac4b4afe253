// k58ta: the adapter's settings from a command line, for scripts, terminals
// over SSH and machines without a display.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "platform/SystemClock.h"
#include "platform/PortDevice.h"
#include "settings/AutoBackups.h"
#include "startup/ComPortFile.h"

int main(int argc, char** argv) {
  k58::PortDevice device;
  k58::SystemClock clock;
  k58::cli::CliSystem system{device, clock, std::cout, std::cerr};
  system.language = k58::cli::LanguageFromEnvironment();
  system.progress = ::isatty(STDERR_FILENO) == 1;
  system.in = &std::cin;
  system.interactive = ::isatty(STDIN_FILENO) == 1;
  system.comPortFile = k58::kComPortFileName;
  system.backupFolder = k58::AutoBackups::DefaultFolder();
  return k58::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), system);
}
