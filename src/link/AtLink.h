#pragma once

#include <cstddef>
#include <string>

#include "link/AtAnswer.h"
#include "link/CommandSender.h"
#include "link/SerialPort.h"

namespace k58 {

// Command-and-answer exchanges with the adapter: it writes the line and
// feeds what comes back to AtAnswer, keeping the deadlines. How the adapter
// frames its answers (echo, word or digit result codes) is learnt at
// identification and kept in the two flags.
class AtLink : public CommandSender {
 public:
  static constexpr std::size_t kMaxAnswer = AtAnswer::kMaxBytes;

  explicit AtLink(SerialPort& port) : port_(port) {}

  bool EchoOn = false;
  bool VerboseCodes = false;

  bool SendCommand(const std::string& command) override;
  CommandFailure LastFailure() const override { return lastFailure_; }
  bool LastWritten() const override { return lastWritten_; }
  bool QueryCommand(const std::string& command, std::string& text);
  bool ReadResponse(std::string& answer);
  // Everything the adapter sends until silenceSeconds pass without a byte (or
  // a read fails). A device that never stops sending is cut off at the
  // answer's overall bound (or at kMaxAnswer), so no caller can hang on it.
  std::string CollectAnswer(int silenceSeconds);
  // The last read was cut off because the device went on sending beyond any
  // answer of the adapter's: something else talks on this line.
  bool Endless() const { return endless_; }

  SerialPort& Port() { return port_; }

 private:
  // The line's and the answer's part of a failed exchange.
  CommandFailure Fail(CommandFailure kind);
  // Writes the line and reads its answer; false, with why, when no final
  // code came.
  bool Exchange(const std::string& line, AtAnswer& answer);
  // Feeds the port's bytes to answer until it ends or a deadline passes.
  bool Read(AtAnswer& answer);
  AtFraming Framing() const { return {EchoOn, VerboseCodes}; }
  bool Judged(const AtOutcome& outcome);

  SerialPort& port_;
  CommandFailure lastFailure_ = CommandFailure::None;
  bool lastWritten_ = true;
  bool endless_ = false;
};

}  // namespace k58
