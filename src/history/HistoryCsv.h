#pragma once

#include <string>
#include <vector>

#include "history/Months.h"

// The months and the kept records as comma-separated values (RFC 4180, CR LF
// line ends, a header line), as k58ta history --csv and the history windows
// export them; one column names the adapter, so files of several adapters
// can be joined.
namespace k58::history {

inline constexpr const char* kMonthsCsvHeader = "adapter,month,tel1,tel2,data,total,readings\r\n";
inline constexpr const char* kRecordsCsvHeader = "adapter,firstSeen,lastSeen,text\r\n";

// The rows alone, without the header.
std::string MonthsCsv(const std::string& adapter, const std::vector<MonthCharges>& months);
std::string RecordsCsv(const std::string& adapter, const std::vector<LogRecord>& records);

}  // namespace k58::history
