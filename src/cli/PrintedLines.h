#pragma once

#include <ostream>
#include <string>

#include "link/CommandSender.h"

namespace k58::cli {

// --dry-run of restore and apply: the command lines printed instead of sent,
// each taken as the adapter would take it.
class PrintedLines final : public CommandSender {
 public:
  explicit PrintedLines(std::ostream& out) : out_(out) {}
  bool SendCommand(const std::string& command) override {
    out_ << command << "\n";
    ++count;
    return true;
  }
  int count = 0;

 private:
  std::ostream& out_;
};

}  // namespace k58::cli
