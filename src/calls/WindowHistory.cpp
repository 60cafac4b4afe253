#include "calls/WindowHistory.h"

#include "calls/CallLog.h"

namespace k58 {

void KeepReadings(const WindowHistory* history, Messages& messages,
                  const std::vector<history::ChargeReading>& charges,
                  const std::vector<history::LogReading>& logs) {
  if (!history || (charges.empty() && logs.empty())) return;
  const history::Kept kept = history->keeper.Keep(history->adapter, charges, logs);
  if (kept.notes.empty()) return;
  std::string text;
  for (const std::string& note : kept.notes) text += (text.empty() ? "" : "\r") + note;
  messages.Warn("履歴", text);
}

std::vector<std::string> KeptRecords(std::string_view raw) {
  std::vector<std::string> records;
  for (std::string& record : LogRecords(raw)) {
    if (record.find_first_not_of(' ') != std::string::npos) records.push_back(std::move(record));
  }
  return records;
}

}  // namespace k58
