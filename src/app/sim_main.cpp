// k58ta-sim: a simulated adapter on a pseudo-terminal, for trying the setup
// utility (or a terminal program) without the hardware.

#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "sim/SimLink.h"
#include "sim/SimOptions.h"
#include "sim/SimServer.h"

// Runs the simulated adapter until it is told to stop. The arguments become options, the server
// starts and supplies the slave path, a link is made to that path, and the main thread then waits
// in sigwait for SIGINT or SIGTERM. After that the server is stopped before the link is removed.
// The exit status is 2 for arguments that do not parse, 1 when the server or the link fails, and 0
// after the help text or a normal stop.
int main(int argc, char** argv) {
  using namespace k58::sim;
  SimOptions options;
  std::string error;
  if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::cerr << "k58ta-sim: " << error << "\n" << SimUsage();
    return 2;
  }
  if (options.help) {
    std::cout << SimUsage();
    return 0;
  }

  // Blocked before the serving thread starts, so only sigwait below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // A new thread inherits its creator's signal mask, so this has to precede Start. A signal that
  // arrives during startup stays pending until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  SimServer server(options.config);
  if (!server.Start()) {
    std::cerr << "k58ta-sim: " << server.LastError() << "\n";
    return 1;
  }
  if (!MakeSlaveLink(options.linkPath, server.SlavePath(), error)) {
    std::cerr << "k58ta-sim: " << options.linkPath << ": " << error << "\n";
    return 1;
  }

  const SimConfig& config = options.config;
  std::cout << "k58ta-sim: simulated adapter V" << config.version << " on " << server.SlavePath()
            << " (linked as " << options.linkPath << ")\n"
            << "  answers at " << config.baud << " bit/s, echo " << (config.echo ? "on" : "off")
            << ", " << (config.verboseCodes ? "word" : "digit") << " result codes\n"
            << "  talk to it with:  picocom -b " << config.baud << " " << options.linkPath << "\n"
            << "              or:  screen " << options.linkPath << " " << config.baud << "\n"
            << "  then type e.g. ATI3 and Enter. Stop with Ctrl+C." << std::endl;

  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  RemoveSlaveLink(options.linkPath, server.SlavePath());
  std::cout << "k58ta-sim: stopped" << std::endl;
  return 0;
}
