#pragma once

#include <string>
#include <vector>

#include "link/CommandSender.h"

namespace k58 {

// Takes the command lines a writer sends and accepts all of them but one.
struct RecordingSender : CommandSender {
  std::vector<std::string> lines;
  std::string failOn;  // the adapter rejects this line

  bool SendCommand(const std::string& command) override {
    lines.push_back(command);
    return command != failOn;
  }
};

}  // namespace k58
