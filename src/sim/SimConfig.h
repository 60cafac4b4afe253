#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace k58::sim {

// One injected fault: when a received command line matches, the adapter
// answers ERROR or stays silent (optionally only the nth time it matches).
// Silence loses the command (nothing is done, nothing echoed); Mute carries it
// out but loses the echo and the answer, as with "AT&#K58" answered by nothing.
struct Fault {
  enum class Action { Error, Silence, Garbage, Slow, Mute };

  Fault() = default;
  Fault(std::string onCommand, Action what, int onNth = 0, std::string sent = {},
        int byteDelayMs = 0)
      : command(std::move(onCommand)),
        action(what),
        nth(onNth),
        garbage(std::move(sent)),
        delayMs(byteDelayMs) {}

  std::string command;  // the exact line without CR, or a prefix ending in '*'
  Action action = Action::Error;
  int nth = 0;          // 0: every time; n: only the nth match
  std::string garbage;  // sent instead of the answer for Action::Garbage
  int delayMs = 0;      // for Action::Slow: pause before each answer byte
};

struct SimConfig {
  // ROM version text after "V", any text. The firmware gates read it as a
  // number; "0.00" (or text without a number) is an unfinished update, which
  // answers only ATI3, ATI4, ATE, ATV and the download command.
  std::string version = "1.60";
  int baud = 230400;  // answers only when the line is set to this speed
  bool echo = true;
  bool verboseCodes = true;  // AT&F always restores word codes; echo stays
  // AT$S and every finished download write the stored settings and the
  // firmware version here; start-up reads it (its version replaces the one
  // above). Empty: none.
  std::string stateFile;
  std::string transcriptFile;  // every received line is appended here; empty: none
  // Every burst received at another speed than the adapter's is noted here
  // ("5 bytes at 9600 bit/s"), so a test sees what went out at a wrong speed.
  std::string noiseFile;
  std::vector<Fault> faults;
  bool byteDuringDownload = false;  // sends one byte while firmware blocks arrive

  // The final OK of a download follows this long a silence after its last
  // byte (12000 gives an adapter that confirms too late).
  int downloadQuietMs = 1500;
  // The version a completed download installs; empty: the version stays.
  std::string updatedVersion = "1.60";
  // Every download fails: the adapter answers ERROR instead of confirming
  // and is left with its loader only, as "0.00".
  bool failDownload = false;
  // A completed download leaves the factory settings, stored ones included,
  // as new firmware may; the charges and the call log stay.
  bool resetOnUpdate = false;
  // Yen of a TEL1 call made after each reading of the charges (the answer
  // to AT\C20, the last a reading asks); 0: no calls.
  int callYen = 0;

  // The adapter's records at start-up, indexed by port (0 data, 1 TEL1, 2 TEL2).
  // Reconfigure() leaves the records of a running adapter alone.
  std::array<std::string, 3> lastCharges{"40", "10", "30"};
  std::array<std::string, 3> accumulatedCharges{"520", "1200", "300"};
  // One record a line; the third is longer than a display line and the fourth
  // holds a NUL byte, as real records sometimes do.
  std::vector<std::string> callLog{
      "01 12/01 09:15:02 TEL1 OUT 0312345678           00:03:21     30",
      "02 12/01 11:40:55 TEL2 IN  0451234567           00:12:08      0",
      "03 12/02 08:02:17 DATA OUT 0612345678/12345 64K 01:45:33   1200 BOD 2B "
      "RESOURCE",
      std::string("04 12/02 19:30:41 TEL1 IN  09012345678 ") + '\0' + "         00:00:45      0",
  };
};

}  // namespace k58::sim
