#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace k58 {

// How the adapter frames its answers, learnt at identification: whether it
// echoes the command line, and word ("\r\nOK\r\n") or digit ("0\r") codes.
struct AtFraming {
  bool echoOn = false;
  bool verboseCodes = false;
};

// One answer of the adapter's, taken byte by byte apart from any port: it
// says when a final code has ended the answer and which. It never reads or
// waits; whoever feeds it keeps the deadlines.
class AtAnswer {
 public:
  // An answer longer than this is a runaway device, not an adapter.
  static constexpr std::size_t kMaxBytes = 256 * 1024;

  enum class State {
    Open,      // no final code yet
    Ok,        // ended by the OK code
    Error,     // ended by the error code
    Overflow,  // more bytes came than any answer has; the last one is not kept
  };

  // Goes on from bytes an earlier read of the same answer kept.
  explicit AtAnswer(std::string bytes = {}) : bytes_(std::move(bytes)) {}

  // Takes the next byte while the answer is open; the state after it.
  State Feed(char byte);
  // Takes bytes until the answer ends; how many it took, the last one
  // included.
  std::size_t Feed(std::string_view bytes);

  State Ending() const { return state_; }
  const std::string& Bytes() const { return bytes_; }
  std::string TakeBytes() { return std::move(bytes_); }

 private:
  std::string bytes_;
  std::size_t fed_ = 0;
  State state_ = State::Open;
};

// What an answer means to the command line that asked for it.
struct AtOutcome {
  enum class Kind {
    Incomplete,  // no final code (silence, a cut-off answer)
    Ok,
    Error,       // the adapter's error code
    Unexpected,  // the OK code, but framed otherwise than the command's answer is
  };
  AtOutcome(Kind kind = Kind::Incomplete, std::string text = {})
      : kind(kind), text(std::move(text)) {}

  Kind kind;
  std::string text;  // a query's information text, between its echo and its code

  bool operator==(const AtOutcome&) const = default;
};

// A set command's answer, line with its CR: its echo (when on) and the OK
// code, nothing else.
AtOutcome SetAnswer(AtFraming framing, std::string_view line, const AtAnswer& answer);
// A query's answer: its own echo first, the OK code last, the text between.
AtOutcome QueryAnswer(AtFraming framing, std::string_view line, const AtAnswer& answer);

}  // namespace k58
