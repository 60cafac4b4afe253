#include "sim/SimOptions.h"

#include <algorithm>
#include <charconv>

namespace k58::sim {
namespace {

constexpr int kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};

bool ParseNumber(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// "CMD" or "CMD@N": the command line (or a prefix ending in '*') and which
// match the fault hits.
bool ParseFault(const std::string& text, Fault::Action action, Fault& fault) {
  fault = Fault{};
  fault.action = action;
  const std::size_t at = text.rfind('@');
  fault.command = text.substr(0, at);
  if (at != std::string::npos && (!ParseNumber(text.substr(at + 1), fault.nth) || fault.nth < 1)) {
    return false;
  }
  return !fault.command.empty();
}

bool ParseSwitch(const std::string& text, const char* on, const char* off, bool& value) {
  if (text == on)
    value = true;
  else if (text == off)
    value = false;
  else
    return false;
  return true;
}

}  // namespace

std::string SimUsage() {
  return "usage: k58ta-sim --link PATH [options]\n"
         "  --link PATH          make PATH a symlink to the simulated adapter's line\n"
         "  --version V          firmware version text (default 1.60; 0.00: update unfinished)\n"
         "  --baud N             the only speed the adapter answers at (default 230400)\n"
         "  --echo on|off        echo received lines (default on)\n"
         "  --codes word|digit   result codes OK/ERROR or 0/4 (default word)\n"
         "  --state FILE         AT$S and firmware updates store the adapter's state here;\n"
         "                       read at start (its firmware version replaces --version)\n"
         "  --transcript FILE    append every received line to FILE\n"
         "  --error CMD[@N]      answer ERROR to CMD (every time, or only the Nth time)\n"
         "  --silent CMD[@N]     lose CMD: no echo, no answer, nothing done\n"
         "  --mute CMD[@N]       carry out CMD but send nothing back\n"
         "                       (CMD is the line without CR; a trailing * matches a prefix)\n"
         "  --slow MS            pause MS milliseconds before each byte of every answer\n"
         "  --download-noise     send one byte while firmware blocks arrive\n"
         "  --download-fail      refuse every firmware file: answer ERROR and fall back\n"
         "                       to the loader (version 0.00)\n"
         "  --download-quiet MS  silence that ends a firmware file (default 1500)\n"
         "  --updated-version V  version a completed download installs (default 1.60)\n";
}

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options,
                     std::string& error) {
  SimConfig& config = options.config;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (name == "--download-noise") {
      config.byteDuringDownload = true;
      continue;
    }
    if (name == "--download-fail") {
      config.failDownload = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = name.starts_with("--") ? name + " needs a value" : "unknown argument: " + name;
      return false;
    }
    const std::string& value = args[++i];
    bool ok = true;
    int number = 0;
    Fault fault;
    if (name == "--link") {
      options.linkPath = value;
    } else if (name == "--version") {
      config.version = value;
    } else if (name == "--baud") {
      ok = ParseNumber(value, number) &&
           std::find(std::begin(kSpeeds), std::end(kSpeeds), number) != std::end(kSpeeds);
      config.baud = number;
    } else if (name == "--echo") {
      ok = ParseSwitch(value, "on", "off", config.echo);
    } else if (name == "--codes") {
      ok = ParseSwitch(value, "word", "digit", config.verboseCodes);
    } else if (name == "--state") {
      config.stateFile = value;
    } else if (name == "--transcript") {
      config.transcriptFile = value;
    } else if (name == "--error" || name == "--silent" || name == "--mute") {
      const Fault::Action action = name == "--error"    ? Fault::Action::Error
                                   : name == "--silent" ? Fault::Action::Silence
                                                        : Fault::Action::Mute;
      ok = ParseFault(value, action, fault);
      config.faults.push_back(fault);
    } else if (name == "--slow") {
      ok = ParseNumber(value, number) && number > 0;
      fault.command = "*";
      fault.action = Fault::Action::Slow;
      fault.delayMs = number;
      config.faults.push_back(fault);
    } else if (name == "--download-quiet") {
      ok = ParseNumber(value, number) && number > 0;
      config.downloadQuietMs = number;
    } else if (name == "--updated-version") {
      config.updatedVersion = value;
    } else {
      error = "unknown option: " + name;
      return false;
    }
    if (!ok) {
      error = "bad value for " + name + ": " + value;
      return false;
    }
  }
  if (!options.help && options.linkPath.empty()) {
    error = "--link PATH is required";
    return false;
  }
  return true;
}

}  // namespace k58::sim
