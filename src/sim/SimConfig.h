#pragma once

#include <string>
#include <vector>

namespace k58::sim {

// One injected fault: when a received command line matches, the adapter
// answers ERROR or stays silent (optionally only the nth time it matches).
struct Fault {
  enum class Action { Error, Silence, Garbage, Slow };
  std::string command;  // the exact line without CR, or a prefix ending in '*'
  Action action = Action::Error;
  int nth = 0;          // 0: every time; n: only the nth match
  std::string garbage;  // sent instead of the answer for Action::Garbage
  int delayMs = 0;      // for Action::Slow: pause before each answer byte
};

struct SimConfig {
  std::string version = "1.60";  // ROM version text after "V", any text ("0.00" too)
  int baud = 230400;             // answers only when the line is set to this speed
  bool echo = true;
  bool verboseCodes = true;
  std::string stateFile;       // AT$S writes here, start-up reads it; empty: none
  std::string transcriptFile;  // every received line is appended here; empty: none
  std::vector<Fault> faults;
  bool byteDuringDownload = false;  // sends one byte while firmware blocks arrive
};

}  // namespace k58::sim
