#pragma once

#include <optional>
#include <string>

#include "link/AtLink.h"

namespace k58 {

// Where an exchange with the adapter stopped: the command, why, and whether
// its line went out. The exchanges of the display core return it, so that
// the windows (one box for every failure) and k58ta (which names the kind)
// read the same exchange.
struct FailedCommand {
  std::string command;
  CommandFailure failure = CommandFailure::None;
  bool wentOut = true;
};

// What the link says of `command`, which it just failed.
inline FailedCommand FailedOn(const AtLink& link, std::string command) {
  return {std::move(command), link.LastFailure(), link.LastWritten()};
}

// The answer came and its framing was right, but it held no value.
inline FailedCommand NoValueIn(std::string command) {
  return {std::move(command), CommandFailure::Unexpected, true};
}

}  // namespace k58
