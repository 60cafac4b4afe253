#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calls/DisplayTexts.h"
#include "calls/FailedCommand.h"
#include "calls/WindowHistory.h"
#include "image/Messages.h"
#include "image/Session.h"

// The communication log: asking for it and clearing it, taking it out of the
// adapter's answer and making it displayable (shared by Kousin and k58ta).
// Kousin only presents.
namespace k58 {

// What Kousin presents: its log text, its greyed controls, and whether the
// window has closed meanwhile (a close request may run while the log is
// read back after clearing).
class LogDisplay {
 public:
  virtual ~LogDisplay() = default;
  // UTF-8 with CR LF line breaks.
  virtual void ShowLog(const std::string& text) = 0;
  virtual void SetControlsEnabled(bool enabled) = 0;
  virtual bool Closed() const = 0;
};

// No displayed line is longer than this many columns.
inline constexpr std::size_t kLogColumns = 70;

// The exchange itself, for every front end.
// "AT\H0": the log as the adapter keeps it (RawLog of the answer).
std::optional<FailedCommand> QueryLog(AtLink& link, std::string& raw);
// "AT%Z": the adapter forgets the log.
std::optional<FailedCommand> EraseLog(AtLink& link);

// Everything after "AT\H0 =" and the line end that follows it; from the
// ninth character when the key is missing; empty when the answer ends there.
std::string RawLog(std::string_view answer);

// The log as Load shows it: NUL as a blank and every line wrapped at 70
// columns, a double-byte character filling two and never split. A line end
// (CR, LF or both) fills no column, so the wrap never comes between a
// record's CR and LF; a record of exactly 70 columns is followed by an empty
// line.
std::string WrapLog(std::string_view raw);

// The log as it is shown after clearing: NUL as a blank, no wrap.
std::string BlankNuls(std::string_view raw);

// The log's records in UTF-8, each without its line end (CR, LF or both), NUL
// as a blank, decoded from Shift_JIS as the window decodes them; no record
// for the line end that closes the last.
std::vector<std::string> LogRecords(std::string_view raw);

// Kousin's Load: "AT\H0", then the wrapped log; "ATｺﾏﾝﾄﾞｴﾗｰ" and an empty
// text when the query fails. AdapterBusy is set throughout. The log read
// goes into `history`.
void LoadLog(Session& session, Messages& messages, LogDisplay& display,
             const WindowHistory* history = nullptr);

// The click of "クリア": asks first; "AT%Z" while busy, then (idle again) the
// log is read back and shown without the wrap. A window closed during the
// read-back is left alone. With a history the log is read first, so that
// what the clear erases is kept (a failed reading erases nothing), and both
// readings go into it.
void ClearLog(Session& session, Messages& messages, LogDisplay& display,
              const WindowHistory* history = nullptr);

}  // namespace k58
