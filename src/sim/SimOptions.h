#pragma once

#include <string>
#include <vector>

#include "sim/SimConfig.h"

namespace k58::sim {

// What the k58ta-sim command line asks for.
struct SimOptions {
  std::string linkPath;  // the symlink that points at the pty's slave
  SimConfig config;
  bool help = false;
};

// Parses the arguments after the program name; false with a message for
// anything it does not understand.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);
std::string SimUsage();

}  // namespace k58::sim
