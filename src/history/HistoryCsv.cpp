#include "history/HistoryCsv.h"

namespace k58::history {
namespace {

// A field with a comma, a quote or a line break is quoted, its quotes doubled.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string MonthsCsv(const std::string& adapter, const std::vector<MonthCharges>& months) {
  std::string text;
  for (const MonthCharges& month : months) {
    // TEL1, TEL2, data port: the windows' order.
    text += Field(adapter) + "," + month.month + "," + std::to_string(month.yen[1]) + "," +
            std::to_string(month.yen[2]) + "," + std::to_string(month.yen[0]) + "," +
            std::to_string(month.total) + "," + std::to_string(month.readings) + "\r\n";
  }
  return text;
}

std::string RecordsCsv(const std::string& adapter, const std::vector<LogRecord>& records) {
  std::string text;
  for (const LogRecord& record : records) {
    text += Field(adapter) + "," + Field(record.firstSeen) + "," + Field(record.lastSeen) + "," +
            Field(record.text) + "\r\n";
  }
  return text;
}

}  // namespace k58::history
