/*
 * Fetches the adapter's communication log, cuts it out of the answer and prepares it for display
 * or for the history. The raw bytes stay in the adapter's code page through wrapping and blanking,
 * and are converted to UTF-8 last, because the column count relies on one byte per column. LoadLog
 * shows the wrapped text. ClearLog erases the log, reads it back and shows it unwrapped.
 */
#include "calls/CallLog.h"

#include <algorithm>

#include "calls/ShiftJis.h"
#include "image/AnswerValues.h"

namespace k58 {
namespace {

constexpr std::string_view kLogKey = "AT\\H0 =";
constexpr std::string_view kLogQuery = "AT\\H0";
constexpr std::string_view kLogClear = "AT%Z";

}  // namespace

std::optional<FailedCommand> QueryLog(AtLink& link, std::string& raw) {
  std::string answer;
  if (!link.QueryCommand(std::string(kLogQuery), answer))
    return FailedOn(link, std::string(kLogQuery));
  raw = RawLog(answer);
  return std::nullopt;
}

std::optional<FailedCommand> EraseLog(AtLink& link) {
  if (!link.SendCommand(std::string(kLogClear))) return FailedOn(link, std::string(kLogClear));
  return std::nullopt;
}

std::string RawLog(std::string_view answer) {
  // FindKey is 1-based and 0 for a missing key; the log starts after the key
  // and its two line-end characters.
  const std::size_t start = answer::FindKey(answer, kLogKey) + kLogKey.size() + 2;
  // With the key at the front, start is 1 + 7 + 2 = 10, so the log begins at offset 9. An answer
  // of 9 bytes gives an empty log; a shorter one has to return here, since substr throws when the
  // offset is past the end.
  if (start > answer.size() + 1) return {};
  return std::string(answer.substr(start - 1));
}

std::string WrapLog(std::string_view raw) {
  const std::string bytes = BlankNuls(raw);
  std::string wrapped;
  // Room for two line-end bytes per 70 columns; only an estimate, as the string can still grow.
  wrapped.reserve(bytes.size() + bytes.size() / kLogColumns * 2 + 2);
  std::size_t column = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      wrapped += c;
      column = 0;
      ++i;
      continue;
    }
    const std::size_t width = sjis::CharLength(bytes, i);
    // True only for a double-byte character at column 69, where 69 + 2 exceeds 70. The line then
    // ends one column short instead of splitting the pair.
    if (column + width > kLogColumns) {
      wrapped += "\r\n";
      column = 0;
    }
    wrapped.append(bytes, i, width);
    column += width;
    i += width;
    if (column == kLogColumns) {
      wrapped += "\r\n";
      column = 0;
    }
  }
  return wrapped;
}

std::string BlankNuls(std::string_view raw) {
  std::string text(raw);
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

std::vector<std::string> LogRecords(std::string_view raw) {
  const std::string text = BlankNuls(raw);
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    // For a last record without a line end, end is npos and the huge length is cut to what
    // remains.
    records.push_back(sjis::ToUtf8(std::string_view(text).substr(start, end - start)));
    if (end == std::string::npos) break;
    // CR LF ends one record; a CR or an LF alone ends one too.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return records;
}

void LoadLog(Session& session, Messages& messages, LogDisplay& display,
             const WindowHistory* history) {
  session.AdapterBusy = true;
  std::string raw;
  const bool read = !QueryLog(session.link, raw);
  if (read)
    display.ShowLog(sjis::ToUtf8(WrapLog(raw)));
  else
    messages.Show(StandardBox::AtCommandError);
  session.AdapterBusy = false;
  if (read && history)
    KeepReadings(history, messages, {}, {{history->keeper.Now(), KeptRecords(raw), false}});
}

void ClearLog(Session& session, Messages& messages, LogDisplay& display,
              const WindowHistory* history) {
  if (messages.Ask(kClearTitle, kClearLogText, Buttons::OkCancel) != Answer::Ok) return;
  session.AdapterBusy = true;
  display.SetControlsEnabled(false);
  std::vector<history::LogReading> kept;
  std::string before;
  const bool readFirst = !history || !QueryLog(session.link, before);
  // Stored as not cleared for now; the flag is corrected once the result of the erase is known.
  if (readFirst && history) kept.push_back({history->keeper.Now(), KeptRecords(before), false});
  const bool cleared = readFirst && !EraseLog(session.link);
  if (!kept.empty()) kept.front().cleared = cleared;
  if (!cleared) messages.Show(StandardBox::AtCommandError);
  display.SetControlsEnabled(true);
  session.AdapterBusy = false;
  // The log read beforehand is still kept when the erase failed, marked as not cleared.
  if (!cleared) return KeepReadings(history, messages, {}, kept);
  display.ShowLog({});

  // Idle again: the close box works from here on, and a close request can
  // run before this query's line goes out.
  std::string raw;
  const bool read = !QueryLog(session.link, raw);
  // Added before the check for a closed window, so the history gets the read-back even if there is
  // no longer anything to show it in.
  if (read && history) kept.push_back({history->keeper.Now(), KeptRecords(raw), false});
  KeepReadings(history, messages, {}, kept);
  if (display.Closed()) return;
  if (read)
    display.ShowLog(sjis::ToUtf8(BlankNuls(raw)));
  else
    messages.Show(StandardBox::AtCommandError);
}

}  // namespace k58
