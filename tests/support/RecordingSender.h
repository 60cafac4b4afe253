#pragma once

#include <string>
#include <vector>

#include "link/CommandSender.h"

namespace k58 {

// Takes the command lines a writer sends and accepts all of them but one.
struct RecordingSender : CommandSender {
  std::vector<std::string> lines;
  std::string failOn;  // the adapter rejects this line
  // How that line fails: refused by the adapter unless told otherwise.
  CommandFailure failure = CommandFailure::Refused;
  bool failedLineWentOut = true;

  bool SendCommand(const std::string& command) override {
    lines.push_back(command);
    last_ = command;
    return command != failOn;
  }
  CommandFailure LastFailure() const override {
    return last_ == failOn ? failure : CommandFailure::None;
  }
  bool LastWritten() const override { return last_ != failOn || failedLineWentOut; }

 private:
  std::string last_;
};

}  // namespace k58
