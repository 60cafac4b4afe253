// k58ta: the adapter's settings from a command line, for scripts, terminals
// over SSH and machines without a display.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/LastSpeeds.h"
#include "platform/PortDevice.h"
#include "platform/SystemClock.h"
#include "settings/AutoBackups.h"
#include "settings/FileIo.h"
#include "startup/StateFolder.h"

int main(int argc, char** argv) {
  k58::RemoveTemporariesOnSignal();
  k58::PortDevice device;
  k58::SystemClock clock;
  k58::cli::CliSystem system{device, clock, std::cout, std::cerr};
  system.language = k58::cli::LanguageFromEnvironment();
  system.progress = ::isatty(STDERR_FILENO) == 1;
  system.in = &std::cin;
  system.interactive = ::isatty(STDIN_FILENO) == 1;
  // Where k58ta-setup keeps it when started in the same folder.
  system.comPortFile = k58::ComPortFilePath(false);
  system.backupFolder = k58::AutoBackups::DefaultFolder();
  system.lastSpeedsFile = k58::cli::LastSpeedsFile();
  return k58::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), system);
}
