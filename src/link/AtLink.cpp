#include "link/AtLink.h"

#include <utility>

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

}  // namespace

bool AtLink::Read(AtAnswer& answer) {
  endless_ = false;
  const int start = port_.SecondsMark();
  for (;;) {
    char c = 0;
    if (!port_.ReadByte(c, kByteLimitSeconds)) return false;
    if (port_.SecondsSince(start) > kByteLimitSeconds + kAnswerSeconds) {
      endless_ = true;
      return false;
    }
    switch (answer.Feed(c)) {
      case AtAnswer::State::Open:
        continue;
      case AtAnswer::State::Ok:
        return true;
      case AtAnswer::State::Error:
        return false;
      case AtAnswer::State::Overflow:
        endless_ = true;
        return false;
    }
  }
}

bool AtLink::ReadResponse(std::string& answer) {
  AtAnswer read(std::move(answer));
  const bool ok = Read(read);
  answer = read.TakeBytes();
  return ok;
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

bool AtLink::Exchange(const std::string& line, AtAnswer& answer) {
  lastFailure_ = CommandFailure::None;
  lastWritten_ = port_.WriteLine(line);
  if (!lastWritten_) {
    lastFailure_ = port_.OutputHeld() ? CommandFailure::Held : CommandFailure::LineLost;
    return false;
  }
  if (Read(answer)) return true;
  Fail(answer.Ending() == AtAnswer::State::Error ? CommandFailure::Refused
                                                 : CommandFailure::NoAnswer);
  return false;
}

// An answer that ended with the OK code but is not the command's.
bool AtLink::Judged(const AtOutcome& outcome) {
  if (outcome.kind == AtOutcome::Kind::Ok) return true;
  Fail(CommandFailure::Unexpected);
  return false;
}

bool AtLink::SendCommand(const std::string& command) {
  const std::string line = command + '\r';
  AtAnswer answer;
  return Exchange(line, answer) && Judged(SetAnswer(Framing(), line, answer));
}

bool AtLink::QueryCommand(const std::string& command, std::string& text) {
  const std::string line = command + '\r';
  AtAnswer answer;
  if (!Exchange(line, answer)) return false;
  AtOutcome outcome = QueryAnswer(Framing(), line, answer);
  if (!Judged(outcome)) return false;
  text = std::move(outcome.text);
  return true;
}

}  // namespace k58
