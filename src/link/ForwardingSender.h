#pragma once

#include <string>

#include "link/CommandSender.h"

namespace k58 {

// Passes every command on to another sender, and with it why the last one
// failed and whether its line went out: the base of senders that watch the
// lines (count them, show progress, keep them) on their way to the adapter.
// A sender that forgot to pass those on would turn a lost line into a
// refusal.
class ForwardingSender : public CommandSender {
 public:
  explicit ForwardingSender(CommandSender& next) : next_(next) {}

  bool SendCommand(const std::string& command) override { return next_.SendCommand(command); }
  CommandFailure LastFailure() const override { return next_.LastFailure(); }
  bool LastWritten() const override { return next_.LastWritten(); }

 private:
  CommandSender& next_;
};

}  // namespace k58
