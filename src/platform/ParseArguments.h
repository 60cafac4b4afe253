#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace k58 {

// Why CLI11 refused a command line, reduced to what the programs tell their
// users in their own words.
struct ArgumentFault {
  enum class Kind {
    MissingValue,  // `name` was given without its value
    Unknown,       // `name` is no option or argument the program takes
    Other,         // `message` is CLI11's own
  } kind;
  std::string name;
  std::string message;
};

// Runs CLI11 on the arguments after the program name. The app should allow
// extras: what it did not take comes back as Unknown, the first of them named.
inline std::optional<ArgumentFault> ParseArguments(CLI::App& app, std::vector<std::string> args) {
  std::reverse(args.begin(), args.end());  // CLI11 takes them last first
  try {
    app.parse(args);
  } catch (const CLI::ArgumentMismatch& e) {
    // "--link: 1 required TEXT missing"
    const std::string what = e.what();
    return ArgumentFault{ArgumentFault::Kind::MissingValue, what.substr(0, what.find(':')), what};
  } catch (const CLI::ParseError& e) {
    return ArgumentFault{ArgumentFault::Kind::Other, {}, e.what()};
  }
  std::vector<std::string> rest = app.remaining(true);
  // "--" only ends the options; CLI11 hands it back with the extras.
  std::erase(rest, "--");
  if (!rest.empty()) return ArgumentFault{ArgumentFault::Kind::Unknown, rest.front(), {}};
  return std::nullopt;
}

}  // namespace k58
