#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One adapter's history on this machine: every reading of its charges and
// of its log, in an SQLite database of its own. A clear erases the adapter's
// counters; the reading made just before it is kept here with the ports the
// clear then took, so the months can still be summed. Writes are
// transactions in WAL mode; two programs writing at once wait for each other
// up to the busy time-out.
namespace k58::history {

// One reading of the charges, the adapter's texts as it gave them, indexed
// by port as the adapter numbers them (0 data port, 1 TEL1, 2 TEL2).
struct ChargeReading {
  std::string date;  // ISO 8601 with its offset
  std::array<std::string, 3> lastCall{};
  std::array<std::string, 3> accumulated{};
  // Bit 1 << port: the adapter took the clear of that port's accumulated
  // charge right after this reading.
  unsigned clearedPorts = 0;
};

inline constexpr unsigned kAllPortsCleared = 0b111;

// One record of the log, kept once however often it was read.
struct LogRecord {
  std::string text;  // UTF-8, without its line end
  std::string firstSeen;
  std::string lastSeen;
};

// One reading of the log: its records, and whether the adapter took a clear
// right after it.
struct LogReading {
  std::string date;
  std::vector<std::string> records;
  bool cleared = false;
};

// The version of the tables this program writes; a file of a later version
// is read by none of it and never overwritten.
inline constexpr int kSchemaVersion = 1;
// Waited for another writer at most this long, all tries together.
inline constexpr int kBusyMilliseconds = 5000;
// Between tries that SQLite refused at once as busy.
inline constexpr int kBusyRetryMilliseconds = 20;

// When waiting for another writer ends, on a clock that never jumps.
using BusyDeadline = std::chrono::steady_clock::time_point;
BusyDeadline BusyDeadlineIn(int milliseconds);
// Whole milliseconds left until the deadline; 0 once it has passed.
int MillisecondsLeft(BusyDeadline deadline);
// Pauses before another try refused as busy, never past the deadline;
// false, at once, when it has passed.
bool PauseBeforeRetry(BusyDeadline deadline);

// Why a history could not be used.
struct HistoryError {
  enum class Kind {
    None,
    Damaged,  // no database, a damaged one, or another program's
    Later,    // written by a later version
    Busy,     // another program held it beyond the busy time-out
    Other,    // the folder or file cannot be written, the disk is full, ...
  } kind = Kind::None;
  std::string message;
};

class ChargeHistory {
 public:
  // Opens the history at `path`; `create` makes it (with the tables) when it
  // is missing. Nothing on error, with why. Nothing is moved here. Another
  // writer is waited for until `deadline`, here and in every call after.
  static std::unique_ptr<ChargeHistory> Open(const std::string& path, bool create,
                                             BusyDeadline deadline, HistoryError& error);
  ~ChargeHistory();

  // Which adapter it is of, for people: kept once, replaced when it changes.
  bool SetAdapter(const std::string& key, const std::string& description, HistoryError& error);
  std::string AdapterDescription();

  // Adds the readings in one transaction: all or none.
  bool Add(const std::vector<ChargeReading>& charges, const std::vector<LogReading>& logs,
           HistoryError& error);

  // Every reading of the charges, oldest first (by the instant each was
  // taken).
  bool Charges(std::vector<ChargeReading>& readings, HistoryError& error);
  // Every record kept, oldest first by when it was first seen.
  bool Records(std::vector<LogRecord>& records, HistoryError& error);

 private:
  struct Impl;
  explicit ChargeHistory(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace k58::history
