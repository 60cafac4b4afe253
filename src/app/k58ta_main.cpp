// k58ta: the adapter's settings from a command line, for scripts, terminals
// over SSH and machines without a display.
#include <unistd.h>

#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"
#include "startup/ComPortFile.h"

namespace {

// The local time with its offset from UTC: 2025-03-01T14:05:09+0900.
std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  k58::TermiosDevice device;
  k58::SystemClock clock;
  k58::cli::CliSystem system{device, clock, std::cout, std::cerr};
  system.language = k58::cli::LanguageFromEnvironment();
  system.progress = ::isatty(STDERR_FILENO) == 1;
  system.comPortFile = k58::kComPortFileName;
  system.date = Now();
  return k58::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), system);
}
