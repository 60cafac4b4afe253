#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "calls/DisplayTexts.h"
#include "calls/FailedCommand.h"
#include "calls/WindowHistory.h"
#include "image/Messages.h"
#include "image/Session.h"

// The call charges: what is asked of the adapter and how its answers are
// read (shared by Kakin and k58ta), which of Kakin's seven text boxes shows
// which answer, the total, and clearing the accumulated charges. The window
// only presents.
namespace k58 {

// The adapter's answers, indexed by port (0 data port, 1 TEL1, 2 TEL2),
// exactly as it gave them.
struct ChargeTexts {
  std::array<std::string, 3> lastCall{"0", "0", "0"};
  std::array<std::string, 3> accumulated{"0", "0", "0"};
};

// What Kakin presents: its text boxes Text1 to Text7 and the controls that
// are greyed while the charges are cleared.
class ChargeDisplay {
 public:
  virtual ~ChargeDisplay() = default;
  // text is UTF-8.
  virtual void ShowText(int textBox, const std::string& text) = 0;
  virtual void SetControlsEnabled(bool enabled) = 0;
};

// Text1 to Text3 show the last call of TEL1, TEL2 and the data port, Text4 to
// Text6 their accumulated charges, Text7 the total.
int LastCallBox(int port);
int AccumulatedBox(int port);
inline constexpr int kTotalBox = 7;

// The exchange itself, for every front end. Each asks the data port, TEL1
// and TEL2 in this order and stops at the first command that fails; the
// values asked before it are kept.
// The last call's charges: AT\Y0, AT\Y1, AT\Y2.
std::optional<FailedCommand> QueryLastCallCharges(AtLink& link, std::array<std::string, 3>& values);
// The accumulated charges: AT\C00, AT\C10, AT\C20.
std::optional<FailedCommand> QueryAccumulatedCharges(AtLink& link,
                                                     std::array<std::string, 3>& values);
// Clears the accumulated charges of TEL1, TEL2 and the data port in this
// order (AT\C11, AT\C21, AT\C01); `cleared` is told each port as soon as
// the adapter took its line.
std::optional<FailedCommand> ClearAccumulatedCharges(
    AtLink& link, ChargeTexts& texts, const std::function<void(int port)>& cleared = {});

// The value in the answer to a charge command: what follows "<command> = "
// up to the closing line end. nullopt when the answer is too short to hold
// one.
std::optional<std::string> ChargeValue(std::string_view answer, std::string_view command);

// The accumulated charges read as lenient numbers and added in double
// precision.
double ChargeTotal(const std::array<std::string, 3>& accumulated);
// A plain decimal number: no leading blank, no separators, no fraction when
// the number is whole.
std::string FormatTotal(double total);

// Kakin's Load: the three last-call charges, then the three accumulated ones
// and their total, each group shown once all of it has arrived. A failed
// query shows "ATｺﾏﾝﾄﾞｴﾗｰ" and leaves the rest of the boxes as they were.
// AdapterBusy is set throughout. A whole reading goes into `history`.
void LoadCharges(Session& session, Messages& messages, ChargeTexts& texts, ChargeDisplay& display,
                 const WindowHistory* history = nullptr);

// The click of "クリア": asks first; clears TEL1, TEL2 and the data port in
// this order, showing each cleared charge at once, then reads everything
// again. The first failure shows "ATｺﾏﾝﾄﾞｴﾗｰ" once and ends the sequence;
// the dialog always returns to idle. With a history the charges are read
// first, so that what the clear erases is kept (a failed reading clears
// nothing); then that reading, with the ports the clear took, and the one
// after go into it.
void ClearCharges(Session& session, Messages& messages, ChargeTexts& texts, ChargeDisplay& display,
                  const WindowHistory* history = nullptr);

}  // namespace k58
