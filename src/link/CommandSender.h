#pragma once

#include <string>

namespace k58 {

// Why a command line was not taken. A script must tell a refused setting
// from a lost connection: the first is the adapter's word, the second says
// nothing about the setting at all.
enum class CommandFailure {
  None,
  Refused,     // the adapter answered with its error code
  NoAnswer,    // the line went out; no final code came in time
  Unexpected,  // a final code came, framed otherwise than the adapter frames it
  LineLost,    // the line itself failed (cable pulled, connection closed):
               // the command may not have reached the adapter
  Held,        // the handshake let none of it out (CTS low): it did not reach
               // the adapter; to a script as good as a lost line
};

// Where a sequence of set commands goes: the adapter's link, or anything
// that stands in for it (printing the lines instead of sending them).
class CommandSender {
 public:
  virtual ~CommandSender() = default;
  // Sends one command line without its line end; true when the adapter
  // accepted it.
  virtual bool SendCommand(const std::string& command) = 0;
  // Why the last SendCommand returned false; None after a success.
  virtual CommandFailure LastFailure() const { return CommandFailure::None; }
  // Whether the last command line left for the line. False only when writing
  // it failed, so that a report counts what went out, not what was tried.
  virtual bool LastWritten() const { return true; }
};

}  // namespace k58
