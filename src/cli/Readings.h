#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "calls/CallCharges.h"
#include "calls/FailedCommand.h"
#include "cli/Document.h"
#include "cli/Failures.h"
#include "history/HistoryFiles.h"
#include "settings/AutoBackups.h"

// k58ta charges and log read what a clear erases before they clear it: the
// reading made just before a clear is a value of its own, which the commands
// print and which whatever keeps the adapter's history takes from here.
namespace k58::cli {

// One reading of the charges: the adapter's answers as it gave them, and
// when they were read (ISO 8601 with its offset).
struct ChargesReading {
  std::string date;
  ChargeTexts texts;
};

struct ChargesRun {
  // The reading just before the clear: what the clear erased.
  std::optional<ChargesReading> cleared;
  // The ports whose clear the adapter took, in the order they were cleared.
  std::vector<int> clearedPorts;
  // The charges as they are now: read back after a clear.
  std::optional<ChargesReading> now;
};

// Reads the charges; with `clear`, reads them, clears the accumulated ones
// as クリア does (AT\C11, AT\C21, AT\C01) and reads them back. The first
// command that fails ends it; `run` holds what was done before.
std::optional<FailedCommand> RunCharges(AtLink& link, bool clear, const LocalClock& clock,
                                        ChargesRun& run);

// One reading of the log: the adapter's text (RawLog) and when.
struct LogReading {
  std::string date;
  std::string raw;
};

struct LogRun {
  std::optional<LogReading> cleared;  // the log just before AT%Z
  bool erased = false;                // AT%Z was taken
  std::optional<LogReading> now;
};

// The same for the log: AT\H0; with `clear`, AT\H0, AT%Z, AT\H0.
std::optional<FailedCommand> RunLog(AtLink& link, bool clear, const LocalClock& clock,
                                    LogRun& run);

// What a run read (and the reading before its clear, with the ports the
// clear took), as the adapter's history keeps it.
std::vector<history::ChargeReading> HistoryReadings(const ChargesRun& run);
std::vector<history::LogReading> HistoryReadings(const LogRun& run);

// The ports in the windows' order (TEL1, TEL2, data), and each one's key in
// the documents ("tel1", "tel2", "data").
inline constexpr std::array<int, 3> kShownPorts = {1, 2, 0};
inline std::string PortKey(int port) { return port == 0 ? "data" : "tel" + std::to_string(port); }

class CommandHost;

// show --charges --log --history: the charges and the log read in show's
// session after the settings (and kept in the history), and the months kept
// of this adapter, added to the document (`document` null: printed as text).
Outcome ShowGathered(CommandHost& host, Json* document);

// The months kept of the adapter with that key, as one entry of history
// --json's "histories" and as its table.
Outcome MonthsOfAdapter(CommandHost& host, const std::string& key, Json& object,
                        std::string& table);

}  // namespace k58::cli
