/*
 * Turns the command line into SimOptions with CLI11. ParseSimOptions() first registers a callback
 * or flag for each option, then ParseArguments() runs them, and the callbacks write straight into
 * the caller's options. After a false return the options may therefore be partly filled and should
 * be dropped. A bad value is reported ahead of a refusal by the parser, and a missing link path
 * comes last.
 */
#include "sim/SimOptions.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "platform/ParseArguments.h"

namespace k58::sim {
namespace {

// The same ten speeds that BaudOf() in SimServer.cpp knows. A speed added only here would be
// accepted but never match the line, so extend both.
constexpr int kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};

// The whole text must be a number: "12x" and "" fail, and so does a value too large for int. A
// minus sign is accepted, so callers check the range themselves. The value may be overwritten even
// on failure.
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
  // Splits at the last "@", so "AT&F@2" is the command "AT&F" with its second match, while text
  // without "@" is all command. What follows the last "@" must be a number of at least 1, because
  // 0 stands for every match.
  const std::size_t at = text.rfind('@');
  fault.command = text.substr(0, at);
  if (at != std::string::npos && (!ParseNumber(text.substr(at + 1), fault.nth) || fault.nth < 1)) {
    return false;
  }
  // Refuses "" and "@2", which name no command.
  return !fault.command.empty();
}

// Exact, case-sensitive words; the value is left alone when neither fits.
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

// The defaults quoted here are typed by hand and must follow the initial values in SimConfig.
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
         "  --noise FILE         append a note of every burst received at another speed\n"
         "  --error CMD[@N]      answer ERROR to CMD (every time, or only the Nth time)\n"
         "  --silent CMD[@N]     lose CMD: no echo, no answer, nothing done\n"
         "  --mute CMD[@N]       carry out CMD but send nothing back\n"
         "                       (CMD is the line without CR; a trailing * matches a prefix)\n"
         "  --slow MS            pause MS milliseconds before each byte of every answer\n"
         "  --download-noise     send one byte while firmware blocks arrive\n"
         "  --download-fail      refuse every firmware file: answer ERROR and fall back\n"
         "                       to the loader (version 0.00)\n"
         "  --download-quiet MS  silence that ends a firmware file (default 1500)\n"
         "  --updated-version V  version a completed download installs (default 1.60)\n"
         "  --download-resets    a completed download leaves the factory settings\n"
         "                       (stored ones too), as new firmware may\n"
         "  --calls YEN          a TEL1 call of YEN after each reading of the charges\n"
         "                       (its accumulated charge grows, a log record is added),\n"
         "                       so that readings differ as on a line in use\n";
}

// The error text should be empty on entry: the callbacks set it only while it is empty, and any
// text in it counts as a failure after parsing.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options,
                     std::string& error) {
  SimConfig& config = options.config;
  CLI::App app("k58ta-sim");
  app.set_help_flag();  // the usage text is our own
  app.allow_extras();
  // Each value is checked the moment it is parsed, so the faults keep the
  // order of the command line.
  const auto option = [&](const char* name, std::function<bool(const std::string&)> take) {
    // The callback runs after this helper has returned, so it copies name and take; error is
    // captured by reference and outlives the parse. Only the first bad value is reported.
    app.add_option_function<std::string>(name,
                                         [&error, name, take](const std::string& value) {
                                           if (!take(value) && error.empty())
                                             error = "bad value for " + std::string(name) + ": " +
                                                     value;
                                         })
        ->trigger_on_parse();
  };
  // Shared by the options that differ just in their action. Each use appends another fault, so an
  // option may be repeated.
  const auto fault = [&](const char* name, Fault::Action action) {
    option(name, [&config, action](const std::string& value) {
      Fault parsed;
      const bool ok = ParseFault(value, action, parsed);
      // Added even when malformed; that does no harm to a successful parse, since the false result
      // makes the whole call fail.
      config.faults.push_back(parsed);
      return ok;
    });
  };
  option("--link", [&](const std::string& value) {
    options.linkPath = value;
    return true;
  });
  option("--version", [&](const std::string& value) {
    config.version = value;
    return true;
  });
  // A number is not enough: 14400 parses but is not in kSpeeds and is refused.
  option("--baud", [&](const std::string& value) {
    return ParseNumber(value, config.baud) &&
           std::find(std::begin(kSpeeds), std::end(kSpeeds), config.baud) != std::end(kSpeeds);
  });
  option("--echo",
         [&](const std::string& value) { return ParseSwitch(value, "on", "off", config.echo); });
  option("--codes", [&](const std::string& value) {
    return ParseSwitch(value, "word", "digit", config.verboseCodes);
  });
  option("--state", [&](const std::string& value) {
    config.stateFile = value;
    return true;
  });
  option("--transcript", [&](const std::string& value) {
    config.transcriptFile = value;
    return true;
  });
  option("--noise", [&](const std::string& value) {
    config.noiseFile = value;
    return true;
  });
  fault("--error", Fault::Action::Error);
  fault("--silent", Fault::Action::Silence);
  fault("--mute", Fault::Action::Mute);
  option("--slow", [&](const std::string& value) {
    // "*" is an empty prefix, so the delay applies to every command line. As a fault like the
    // others, it takes its place in command-line order.
    Fault slow("*", Fault::Action::Slow);
    const bool ok = ParseNumber(value, slow.delayMs) && slow.delayMs > 0;
    config.faults.push_back(slow);
    return ok;
  });
  // Zero is refused: with no silence to wait for, any pause between two blocks would end the
  // download.
  option("--download-quiet", [&](const std::string& value) {
    return ParseNumber(value, config.downloadQuietMs) && config.downloadQuietMs > 0;
  });
  option("--updated-version", [&](const std::string& value) {
    config.updatedVersion = value;
    return true;
  });
  app.add_flag("--download-noise", config.byteDuringDownload);
  app.add_flag("--download-fail", config.failDownload);
  app.add_flag("--download-resets", config.resetOnUpdate);
  option("--calls", [&](const std::string& value) {
    return ParseNumber(value, config.callYen) && config.callYen > 0;
  });
  app.add_flag("-h,--help", options.help);

  const std::optional<ArgumentFault> refused = ParseArguments(app, args);
  // Checked before the parser's own refusal, so the message names the bad value and not a
  // follow-up problem.
  if (!error.empty()) return false;
  if (refused) {
    switch (refused->kind) {
      case ArgumentFault::Kind::MissingValue:
        error = refused->name + " needs a value";
        break;
      case ArgumentFault::Kind::Unknown:
        // A leading dash decides the wording: "--foo" is an unknown option, "foo" an unknown
        // argument.
        error = (refused->name.starts_with("-") ? "unknown option: " : "unknown argument: ") +
                refused->name;
        break;
      case ArgumentFault::Kind::Other:
        error = refused->message;
        break;
    }
    return false;
  }
  // A request for help is valid without a link path.
  if (!options.help && options.linkPath.empty()) {
    error = "--link PATH is required";
    return false;
  }
  return true;
}

}  // namespace k58::sim
