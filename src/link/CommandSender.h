#pragma once

#include <string>

namespace k58 {

// Where a sequence of set commands goes: the adapter's link, or anything
// that stands in for it (printing the lines instead of sending them).
class CommandSender {
 public:
  virtual ~CommandSender() = default;
  // Sends one command line without its line end; true when the adapter
  // accepted it.
  virtual bool SendCommand(const std::string& command) = 0;
};

}  // namespace k58
