#include "startup/IdentifyAdapter.h"

#include <string>
#include <string_view>

namespace k58 {
namespace {

constexpr std::string_view kLine = "ATI3\r";
constexpr std::string_view kUnfinished = "ROM Version V0.00";
constexpr std::string_view kVersionTag = "ROM Version V";
constexpr int kSilenceSeconds = 2;

bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool IdentifyAdapter(Session& session, bool* endless, std::string* heard) {
  AtLink& link = session.link;
  SerialPort& port = session.port;
  link.VerboseCodes = true;
  if (endless) *endless = false;
  port.PurgeReceive();
  if (!port.WriteLine(std::string(kLine))) {
    session.AdapterMode = kNotConnected;
    return false;
  }
  // The whole answer, up to two seconds of silence.
  const std::string answer = link.CollectAnswer(kSilenceSeconds);
  if (endless) *endless = link.Endless();
  if (heard) *heard = answer;
  if (answer.size() >= kLine.size()) link.EchoOn = answer.compare(0, kLine.size(), kLine) == 0;

  // The version follows the echo and the nine characters CR LF "ATI3 = ".
  const std::size_t at = link.EchoOn ? 14 : 9;
  const std::string_view rest =
      at < answer.size() ? std::string_view(answer).substr(at) : std::string_view();
  if (rest.substr(0, kUnfinished.size()) == kUnfinished) {
    session.AdapterMode = kUpdateIncomplete;
    return true;
  }
  if (rest.substr(0, kVersionTag.size()) != kVersionTag) return false;
  session.AdapterMode = kNormal;

  const char last = answer.back();
  if (last != '\r' && last != '\n') return false;
  if (EndsWith(answer, "\r\nOK\r\n")) return true;
  if (EndsWith(answer, "\r\n0\r")) {
    link.VerboseCodes = false;
    return true;
  }
  return false;
}

namespace {

// Raw 8N1 with RTS/CTS, then the speed: a program that had the line before
// (a port server whose client just left) may put its own setting back
// moments after the open.
bool SetLine(SerialPort& port, int speed) { return port.PreparePort() && port.SetPortSpeed(speed); }

}  // namespace

SpeedSearch IdentifyAtAnySpeed(Session& session, const std::function<void(int speed)>& trying,
                               std::span<const int> speeds) {
  SerialPort& port = session.port;
  const bool fixed = port.SpeedIsFixed();
  SpeedSearch search;
  bool anySpeed = false;
  // Nothing else on this line will answer at another speed either.
  const auto stopped = [&](PortProblem why) {
    search.why = why;
    return search;
  };
  for (int speed : speeds) {
    if (!SetLine(port, speed)) {
      if (port.DeviceVanished()) return stopped(PortProblem::Missing);
      search.refusedSpeeds.push_back(speed);
      continue;
    }
    anySpeed = true;
    if (trying) trying(fixed ? 0 : speed);
    for (int attempt = 0; attempt < kAttemptsPerSpeed; ++attempt) {
      if (attempt > 0 && !SetLine(port, speed)) break;
      port.Events().RunPendingEvents();
      bool endless = false;
      if (IdentifyAdapter(session, &endless)) {
        search.found = true;
        return search;
      }
      if (endless) return stopped(PortProblem::Chatter);
      if (port.OutputHeld()) return stopped(PortProblem::Held);
      if (port.DeviceVanished()) return stopped(PortProblem::Missing);
    }
    if (fixed) break;
  }
  if (port.DeviceVanished()) return stopped(PortProblem::Missing);
  return stopped(anySpeed ? PortProblem::NoAnswer : PortProblem::SpeedRefused);
}

}  // namespace k58
