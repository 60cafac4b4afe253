/*
 * Reads the call charges port by port, turns the answers into box texts and a total, and clears
 * the accumulated charges. The functions that talk to the link return an empty optional on
 * success, so a true result in a condition means the exchange failed. LoadCharges and ClearCharges
 * put the busy flag, the error box and the history around those exchanges. Both read through
 * ReadCharges, which fills the caller's texts and the display together.
 */
#include "calls/CallCharges.h"

#include <charconv>

#include "calls/ShiftJis.h"
#include "image/AnswerValues.h"

namespace k58 {
namespace {

// Clearing goes TEL1, TEL2, data port; the total is shown cleared with the
// last of them.
struct ClearStep {
  const char* command;
  int port;
};
constexpr ClearStep kClearSteps[] = {{"AT\\C11", 1}, {"AT\\C21", 2}, {"AT\\C01", 0}};

// One query per port, data port first.
std::optional<FailedCommand> QueryEachPort(AtLink& link, const char* prefix, const char* suffix,
                                           std::array<std::string, 3>& values) {
  for (int port = 0; port < 3; ++port) {
    // For port 1 this gives AT\Y1 with an empty suffix, and AT\C10 with the prefix AT\C and the
    // suffix 0.
    const std::string command = prefix + std::to_string(port) + suffix;
    std::string answer;
    if (!link.QueryCommand(command, answer)) return FailedOn(link, command);
    auto value = ChargeValue(answer, command);
    if (!value) return NoValueIn(command);
    values[port] = std::move(*value);
  }
  return std::nullopt;
}

// The steps of Load that clearing repeats: everything but the busy flag. The
// boxes of a group are filled only when all three answered.
bool ReadCharges(AtLink& link, ChargeTexts& texts, ChargeDisplay& display) {
  // On a failure partway, texts already holds the answers that came before it, while the boxes of
  // that group still show their old contents.
  if (QueryLastCallCharges(link, texts.lastCall)) return false;
  for (int port = 0; port < 3; ++port)
    display.ShowText(LastCallBox(port), sjis::ToUtf8(texts.lastCall[port]));
  if (QueryAccumulatedCharges(link, texts.accumulated)) return false;
  for (int port = 0; port < 3; ++port)
    display.ShowText(AccumulatedBox(port), sjis::ToUtf8(texts.accumulated[port]));
  display.ShowText(kTotalBox, FormatTotal(ChargeTotal(texts.accumulated)));
  return true;
}

bool ClearEachPort(AtLink& link, ChargeTexts& texts, ChargeDisplay& display, unsigned& ports) {
  const auto cleared = [&](int port) {
    // One bit per port: TEL1 and TEL2 cleared give 6, and the data port makes it 7. The caller can
    // therefore tell a partial clear from a whole one.
    ports |= 1u << port;
    display.ShowText(AccumulatedBox(port), "0");
  };
  if (ClearAccumulatedCharges(link, texts, cleared)) return false;
  display.ShowText(kTotalBox, "0");
  return true;
}

}  // namespace

std::optional<FailedCommand> QueryLastCallCharges(AtLink& link,
                                                  std::array<std::string, 3>& values) {
  return QueryEachPort(link, "AT\\Y", "", values);
}

std::optional<FailedCommand> QueryAccumulatedCharges(AtLink& link,
                                                     std::array<std::string, 3>& values) {
  return QueryEachPort(link, "AT\\C", "0", values);
}

std::optional<FailedCommand> ClearAccumulatedCharges(AtLink& link, ChargeTexts& texts,
                                                     const std::function<void(int port)>& cleared) {
  for (const ClearStep& step : kClearSteps) {
    if (!link.SendCommand(step.command)) return FailedOn(link, step.command);
    // Set only once the adapter took the line, so after a failure the ports not yet cleared keep
    // their last known charges.
    texts.accumulated[step.port] = "0";
    if (cleared) cleared(step.port);
  }
  return std::nullopt;
}

// Port 0 goes to box 3, while ports 1 and 2 go to the boxes of the same number.
int LastCallBox(int port) { return port == 0 ? 3 : port; }

// Ports 0, 1 and 2 land in boxes 6, 4 and 5.
int AccumulatedBox(int port) { return LastCallBox(port) + 3; }

std::optional<std::string> ChargeValue(std::string_view answer, std::string_view command) {
  return answer::WholeValue(answer, std::string(command) + " = ");
}

double ChargeTotal(const std::array<std::string, 3>& accumulated) {
  double total = 0.0;
  for (const std::string& text : accumulated) total += answer::LenientNumber(text);
  return total;
}

std::string FormatTotal(double total) {
  if (total == 0.0) total = 0.0;  // no "-0"
  // Room for any double written out in full (309 digits before the point, or
  // a subnormal's 324 after it); beyond range the sum is "inf".
  char buffer[512];
  // Without a precision to_chars writes the shortest digits that read back as the same double,
  // whatever the locale: 120.0 becomes 120 and 30.5 stays 30.5.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, total, std::chars_format::fixed);
  if (ec != std::errc()) return {};
  return std::string(buffer, end);
}

namespace {

// Takes the time at the moment of the call, so call it right after the reading it describes.
history::ChargeReading Kept(const WindowHistory& history, const ChargeTexts& texts,
                            unsigned clearedPorts = 0) {
  return {history.keeper.Now(), texts.lastCall, texts.accumulated, clearedPorts};
}

}  // namespace

void LoadCharges(Session& session, Messages& messages, ChargeTexts& texts, ChargeDisplay& display,
                 const WindowHistory* history) {
  session.AdapterBusy = true;
  const bool read = ReadCharges(session.link, texts, display);
  if (!read) messages.Show(StandardBox::AtCommandError);
  session.AdapterBusy = false;
  // Only a complete reading is kept, and only after the busy flag is down again.
  if (read && history) KeepReadings(history, messages, {Kept(*history, texts)}, {});
}

void ClearCharges(Session& session, Messages& messages, ChargeTexts& texts, ChargeDisplay& display,
                  const WindowHistory* history) {
  if (messages.Ask(kClearTitle, kClearChargesText, Buttons::OkCancel) != Answer::Ok) return;
  session.AdapterBusy = true;
  display.SetControlsEnabled(false);
  std::vector<history::ChargeReading> kept;
  // Without a history there is nothing to save, so this is true without asking the adapter. With
  // one, a failed reading makes it false and the clear below is skipped.
  const bool before = !history || ReadCharges(session.link, texts, display);
  if (before && history) kept.push_back(Kept(*history, texts));
  unsigned cleared = 0;
  // The order of the operands is the order of the work, and the first false one ends it. The mask
  // in cleared is filled even when ClearEachPort fails partway.
  const bool done = before && ClearEachPort(session.link, texts, display, cleared) &&
                    ReadCharges(session.link, texts, display);
  // The first reading was stored before the clear, so its ports are filled in afterwards. If the
  // data port's command fails after TEL1 and TEL2 were cleared, it records 6.
  if (!kept.empty()) kept.front().clearedPorts = cleared;
  if (done && history) kept.push_back(Kept(*history, texts));
  if (!done) messages.Show(StandardBox::AtCommandError);
  display.SetControlsEnabled(true);
  session.AdapterBusy = false;
  // Reached after a failure too, so the charges read before a partial clear are still kept. An
  // empty list does nothing.
  KeepReadings(history, messages, kept, {});
}

}  // namespace k58
