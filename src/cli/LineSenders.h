#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "link/CommandSender.h"
#include "link/ForwardingSender.h"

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

// The lines on their way to the link, each counted before it goes, so that a
// progress line can say how far the writing got.
class CountedLines final : public ForwardingSender {
 public:
  CountedLines(CommandSender& link, std::function<void(int sent)> told)
      : ForwardingSender(link), told_(std::move(told)) {}
  bool SendCommand(const std::string& command) override {
    told_(++count_);
    return ForwardingSender::SendCommand(command);
  }

 private:
  std::function<void(int)> told_;
  int count_ = 0;
};

}  // namespace k58::cli
