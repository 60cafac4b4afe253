#include "link/AtAnswer.h"

#include <array>

namespace k58 {

namespace {

struct Ending {
  std::string_view text;
  bool whole;  // the answer must be exactly this, not merely end with it
  AtAnswer::State state;
};

// Tried in this order; the first that matches decides. The digit error code
// right after an echo (CR "4" CR) or alone ("4" CR) is deliberately absent:
// such an answer ends only by the time-out.
constexpr std::array<Ending, 6> kEndings{{
    {"\r\nOK\r\n", false, AtAnswer::State::Ok},
    {"\r\n0\r", false, AtAnswer::State::Ok},
    {"\r0\r", false, AtAnswer::State::Ok},
    {"0\r", true, AtAnswer::State::Ok},
    {"\r\nERROR\r\n", false, AtAnswer::State::Error},
    {"\r\n4\r", false, AtAnswer::State::Error},
}};

AtAnswer::State FinalCode(std::string_view answer) {
  for (const Ending& e : kEndings) {
    if (e.whole ? answer == e.text : answer.ends_with(e.text)) return e.state;
  }
  return AtAnswer::State::Open;
}

// Incomplete or Error for an answer that did not end with the OK code.
AtOutcome Failed(const AtAnswer& answer) {
  return {answer.Ending() == AtAnswer::State::Error ? AtOutcome::Kind::Error
                                                    : AtOutcome::Kind::Incomplete};
}

std::size_t EchoLength(AtFraming framing, std::string_view line) {
  return framing.echoOn ? line.size() : 0;
}

}  // namespace

AtAnswer::State AtAnswer::Feed(char byte) {
  if (state_ != State::Open) return state_;
  // An adapter never talks this long; a device that does must not hold the
  // program forever.
  if (++fed_ > kMaxBytes) return state_ = State::Overflow;
  bytes_ += byte;
  if (byte == '\r' || byte == '\n') state_ = FinalCode(bytes_);
  return state_;
}

std::size_t AtAnswer::Feed(std::string_view bytes) {
  std::size_t taken = 0;
  while (state_ == State::Open && taken < bytes.size()) Feed(bytes[taken++]);
  return taken;
}

AtOutcome SetAnswer(AtFraming framing, std::string_view line, const AtAnswer& answer) {
  if (answer.Ending() != AtAnswer::State::Ok) return Failed(answer);
  const std::size_t codeLength = framing.verboseCodes ? 6 : 2;
  // Anything besides the echo and the OK code, or a framing other than the
  // flags say, shows in the length.
  if (answer.Bytes().size() == EchoLength(framing, line) + codeLength) return {AtOutcome::Kind::Ok};
  return {AtOutcome::Kind::Unexpected};
}

AtOutcome QueryAnswer(AtFraming framing, std::string_view line, const AtAnswer& answer) {
  if (answer.Ending() != AtAnswer::State::Ok) return Failed(answer);
  const std::string_view bytes = answer.Bytes();
  const std::size_t echoLength = EchoLength(framing, line);
  // The echo comes first and the final code (6 or 2 characters) last. Noise
  // before the echo would shift every value taken from a fixed offset, so an
  // answer that does not start with its own echo is not taken.
  const std::size_t trimmed = echoLength + (framing.verboseCodes ? 4 : 0) + 2;
  if (bytes.size() < trimmed || bytes.substr(0, echoLength) != line.substr(0, echoLength))
    return {AtOutcome::Kind::Unexpected};
  return {AtOutcome::Kind::Ok, std::string(bytes.substr(echoLength, bytes.size() - trimmed))};
}

}  // namespace k58
