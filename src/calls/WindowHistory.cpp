/*
 * Passes readings to the history keeper and shows its notes in a single warning box, and filters
 * log records for keeping.
 */
#include "calls/WindowHistory.h"

#include "calls/CallLog.h"

namespace k58 {

void WarnHistoryNotes(Messages& messages, const std::vector<std::string>& notes) {
  std::string text;
  for (const std::string& note : notes) text += (text.empty() ? "" : "\r") + note;
  if (!text.empty()) messages.Warn("履歴", text);
}

void KeepReadings(const WindowHistory* history, Messages& messages,
                  const std::vector<history::ChargeReading>& charges,
                  const std::vector<history::LogReading>& logs) {
  // A null history means that none is kept, so callers may pass theirs on unchecked.
  if (!history || (charges.empty() && logs.empty())) return;
  WarnHistoryNotes(messages, history->keeper.Keep(history->adapter, charges, logs).notes);
}

std::vector<std::string> KeptRecords(std::string_view raw) {
  std::vector<std::string> records;
  for (std::string& record : LogRecords(raw)) {
    // A record of NULs counts as blank too, since LogRecords has already turned them into spaces.
    if (record.find_first_not_of(' ') != std::string::npos) records.push_back(std::move(record));
  }
  return records;
}

}  // namespace k58
