#include "link/AtLink.h"

#include <array>
#include <string_view>

namespace k58 {

namespace {

constexpr int kByteLimitSeconds = 10;

// Besides its silence rule every answer has an overall bound. The adapter's
// longest answers (the communication log, the data port's register list) are
// a few hundred bytes: under half a second at 9600 bit/s, the slowest speed
// the search tries. An answer may start as late as the silence rule lets it;
// from then on it is whole within this many seconds, twenty times what it
// takes, which also covers the adapter's pause between its echo and its
// result. A device still sending after that talks on its own (a GPS receiver
// on the wrong port, a port server dripping bytes), and no answer comes.
constexpr int kAnswerSeconds = 10;

struct Ending {
  std::string_view text;
  bool whole;  // the answer must be exactly this, not merely end with it
  bool ok;
};

// Tried in this order; the first that matches decides. The digit error code
// right after an echo (CR "4" CR) or alone ("4" CR) is deliberately absent:
// such an answer ends only by the time-out.
constexpr std::array<Ending, 6> kEndings{{
    {"\r\nOK\r\n", false, true},
    {"\r\n0\r", false, true},
    {"\r0\r", false, true},
    {"0\r", true, true},
    {"\r\nERROR\r\n", false, false},
    {"\r\n4\r", false, false},
}};

// Set when the answer ends with a final code: true for OK, false for ERROR.
bool FinalCode(std::string_view answer, bool& ok) {
  for (const Ending& e : kEndings) {
    const bool match = e.whole ? answer == e.text : answer.ends_with(e.text);
    if (match) {
      ok = e.ok;
      return true;
    }
  }
  return false;
}

}  // namespace

bool AtLink::ReadResponse(std::string& answer) {
  endless_ = false;
  const int start = port_.SecondsMark();
  std::size_t collected = 0;
  for (;;) {
    char c = 0;
    if (!port_.ReadByte(c, kByteLimitSeconds)) return false;
    // An adapter never talks this long; a device that does must not hold the
    // program forever.
    if (++collected > kMaxAnswer ||
        port_.SecondsSince(start) > kByteLimitSeconds + kAnswerSeconds) {
      endless_ = true;
      return false;
    }
    answer += c;
    if (c != '\r' && c != '\n') continue;
    bool ok = false;
    if (FinalCode(answer, ok)) return ok;
  }
}

std::string AtLink::CollectAnswer(int silenceSeconds) {
  endless_ = false;
  const int start = port_.SecondsMark();
  std::string answer;
  char byte = 0;
  while (port_.ReadByte(byte, silenceSeconds)) {
    if (answer.size() >= kMaxAnswer ||
        port_.SecondsSince(start) > silenceSeconds + kAnswerSeconds) {
      endless_ = true;
      break;
    }
    answer.push_back(byte);
  }
  return answer;
}

CommandFailure AtLink::Fail(CommandFailure kind) {
  lastFailure_ = port_.LineFailed() ? CommandFailure::LineLost : kind;
  return lastFailure_;
}

// Writes the line and reads its answer, keeping why it failed.
bool AtLink::Exchange(const std::string& line, std::string& answer) {
  lastFailure_ = CommandFailure::None;
  lastWritten_ = port_.WriteLine(line);
  if (!lastWritten_) {
    lastFailure_ = port_.OutputHeld() ? CommandFailure::Held : CommandFailure::LineLost;
    return false;
  }
  if (ReadResponse(answer)) return true;
  bool ok = true;
  Fail(FinalCode(answer, ok) && !ok ? CommandFailure::Refused : CommandFailure::NoAnswer);
  return false;
}

bool AtLink::SendCommand(const std::string& command) {
  const std::string line = command + '\r';
  std::string answer;
  if (!Exchange(line, answer)) return false;
  const std::size_t echoLength = EchoOn ? line.size() : 0;
  const std::size_t codeLength = VerboseCodes ? 6 : 2;
  // Anything besides the echo and the OK code, or a framing other than the
  // flags say, shows in the length.
  if (answer.size() == echoLength + codeLength) return true;
  Fail(CommandFailure::Unexpected);
  return false;
}

bool AtLink::QueryCommand(const std::string& command, std::string& text) {
  const std::string line = command + '\r';
  std::string answer;
  if (!Exchange(line, answer)) return false;
  const std::size_t echoLength = EchoOn ? line.size() : 0;
  // The echo comes first and the final code (6 or 2 characters) last. Noise
  // before the echo would shift every value taken from a fixed offset, so an
  // answer that does not start with its own echo is not taken.
  const std::size_t trimmed = echoLength + (VerboseCodes ? 4 : 0) + 2;
  if (answer.size() < trimmed || answer.compare(0, echoLength, line, 0, echoLength) != 0) {
    Fail(CommandFailure::Unexpected);
    return false;
  }
  text = answer.substr(echoLength, answer.size() - trimmed);
  return true;
}

}  // namespace k58
