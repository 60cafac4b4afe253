/*
 * Keeps charge readings and call-log readings in an SQLite file that several programs may use at
 * once. Open checks or creates the file through Prepare and tries again while it is busy; the
 * other methods work on the connection it leaves behind. One deadline, fixed at Open, bounds the
 * waits for locks during the object's whole life. SQLite's exceptions stop at the public methods,
 * which turn them into a HistoryError or, for the description, into empty text. Add writes all its
 * readings in one transaction, and the reading methods return them in order of time.
 */
#include "history/ChargeHistory.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "history/Sqlite.h"
#include "settings/AutoBackups.h"

namespace k58::history {
namespace {

// "K58H": tells this program's histories from other SQLite files.
constexpr std::int64_t kApplicationId = 0x4b353848;

// Times are kept twice: the text as it was given, and a number to sort and compare by. The CHECK
// on adapter limits that table to one row, and the UNIQUE text in log_records is what Add's ON
// CONFLICT relies on.
constexpr const char* kTables = R"(
CREATE TABLE adapter(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  key TEXT NOT NULL,
  description TEXT NOT NULL);
CREATE TABLE charges(
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL,
  at INTEGER NOT NULL,
  last_data TEXT NOT NULL, last_tel1 TEXT NOT NULL, last_tel2 TEXT NOT NULL,
  accumulated_data TEXT NOT NULL, accumulated_tel1 TEXT NOT NULL,
  accumulated_tel2 TEXT NOT NULL,
  cleared_ports INTEGER NOT NULL DEFAULT 0);
CREATE INDEX charges_at ON charges(at, id);
CREATE TABLE log_readings(
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL,
  at INTEGER NOT NULL,
  records INTEGER NOT NULL,
  cleared INTEGER NOT NULL);
CREATE TABLE log_records(
  id INTEGER PRIMARY KEY,
  text TEXT NOT NULL UNIQUE,
  first_seen TEXT NOT NULL,
  first_at INTEGER NOT NULL,
  last_seen TEXT NOT NULL,
  last_at INTEGER NOT NULL);
CREATE INDEX log_records_first ON log_records(first_at, id);
)";

HistoryError ErrorOf(const sqlite::Error& error) {
  using Kind = HistoryError::Kind;
  return {error.Damaged() ? Kind::Damaged : error.Busy() ? Kind::Busy : Kind::Other, error.what()};
}

// A date that does not parse becomes 0.
std::int64_t InstantOf(const std::string& date) {
  return static_cast<std::int64_t>(DateFromIso(date).value_or(0));
}

// Makes the tables of a new file, or checks that an existing one is a
// history this version can write.
void Prepare(sqlite::Database& db, BusyDeadline deadline, HistoryError& error) {
  using Kind = HistoryError::Kind;
  // This comes before the first read, since even reading the header can meet another program's
  // lock.
  db.BusyTimeout(MillisecondsLeft(deadline));
  // Reading the header first: a file that is no database fails here. The
  // three are read in one statement, so in one snapshot: read one by one,
  // another program's first commit could fall between them and make a new
  // history look like another program's database.
  std::int64_t application = 0;
  std::int64_t version = 0;
  std::int64_t tables = 0;
  {
    // The inner block ends this statement before the journal mode is changed below: SQLite refuses
    // to switch to WAL while a statement is still reading.
    sqlite::Statement header(db,
                             "SELECT (SELECT application_id FROM pragma_application_id), "
                             "(SELECT user_version FROM pragma_user_version), "
                             "(SELECT count(*) FROM sqlite_master)");
    if (header.Step()) {
      application = header.NumberAt(0);
      version = header.NumberAt(1);
      tables = header.NumberAt(2);
    }
  }
  // All three are zero only for a new or empty file. One with tables but no application id goes on
  // to the check below and is turned away there.
  if (application == 0 && version == 0 && tables == 0) {
    // The journal mode cannot be switched inside a transaction, so this precedes it.
    db.Execute("PRAGMA journal_mode=WAL");
    sqlite::Transaction transaction(db);
    // Another program may have made them meanwhile.
    if (db.Number("SELECT count(*) FROM sqlite_master").value_or(0) == 0) {
      // Tables, application id and version are committed together, so another program sees either
      // none of them or all.
      db.Execute(kTables);
      db.Execute("PRAGMA application_id=" + std::to_string(kApplicationId));
      db.Execute("PRAGMA user_version=" + std::to_string(kSchemaVersion));
    }
    transaction.Commit();
    // The second pass checks what the file now holds, whichever program filled it. Its header or
    // table count is no longer zero, so this does not recurse again.
    return Prepare(db, deadline, error);
  }
  if (application != kApplicationId) {
    error = {Kind::Damaged, "an SQLite database of another program"};
    return;
  }
  if (version > kSchemaVersion) {
    error = {Kind::Later, "written by a later version (schema " + std::to_string(version) + ")"};
    return;
  }
  // WAL mode is stored in the file and needs setting once, but synchronous belongs to the
  // connection and is set at each opening.
  if (db.Text("PRAGMA journal_mode").value_or("") != "wal") db.Execute("PRAGMA journal_mode=WAL");
  db.Execute("PRAGMA synchronous=FULL");
}

}  // namespace

// A negative wait counts as 0, a deadline reached at once. The steady clock keeps the bound right
// when the system time is changed.
BusyDeadline BusyDeadlineIn(int milliseconds) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
}

// Rounded up, so that 0.4 ms left gives 1 and 0 means that the deadline has really come. A past
// deadline gives 0 too, and a very distant one is capped at INT_MAX.
int MillisecondsLeft(BusyDeadline deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
          .count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// False tells the caller to give up. The pause never exceeds the time left: with 3 ms to go it
// asks for 3 ms at most.
bool PauseBeforeRetry(BusyDeadline deadline) {
  const int left = MillisecondsLeft(deadline);
  if (left == 0) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kBusyRetryMilliseconds)));
  return true;
}

struct ChargeHistory::Impl {
  Impl(const std::string& path, bool create, BusyDeadline until)
      : db(path, create), deadline(until) {}
  // SQLite's busy handler waits afresh in each statement: each is given
  // only what is left of the one bound.
  sqlite::Database& Bounded() {
    // Once the deadline has passed this sets 0, and SQLite then reports a lock at once instead of
    // waiting.
    db.BusyTimeout(MillisecondsLeft(deadline));
    return db;
  }
  sqlite::Database db;
  BusyDeadline deadline;
};

ChargeHistory::ChargeHistory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr can destroy an Impl only where its type is complete.
ChargeHistory::~ChargeHistory() = default;

std::unique_ptr<ChargeHistory> ChargeHistory::Open(const std::string& path, bool create,
                                                   BusyDeadline deadline, HistoryError& error) {
  error = {};
  struct stat status {};
  // lstat does not follow links, so a symbolic link is refused like a directory. A missing file
  // passes, and the create flag decides about it.
  if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    error = {HistoryError::Kind::Other, "not a regular file"};
    return nullptr;
  }
  // SQLite answers "busy" at once, without waiting in its busy handler, where
  // waiting could deadlock (two programs making the file's tables or its
  // journal mode at the same moment): those tries are made again until the
  // deadline, which bounds the busy handler's waits too.
  for (;;) {
    // Clears the busy error of the round before, which would otherwise make a successful Prepare
    // look failed.
    error = {};
    try {
      auto impl = std::make_unique<Impl>(path, create, deadline);
      Prepare(impl->db, deadline, error);
      if (error.kind != HistoryError::Kind::None) return nullptr;
      return std::unique_ptr<ChargeHistory>(new ChargeHistory(std::move(impl)));
    } catch (const sqlite::Error& failed) {
      error = ErrorOf(failed);
      // Only a lock can go away by waiting; other errors end the attempt. Each new round opens the
      // database afresh.
      if (error.kind != HistoryError::Kind::Busy) return nullptr;
    }
    // At the deadline the last busy error stays in place as the reason. Even a deadline already
    // past allows one try.
    if (!PauseBeforeRetry(deadline)) return nullptr;
  }
}

bool ChargeHistory::SetAdapter(const std::string& key, const std::string& description,
                               HistoryError& error) {
  try {
    // The id is fixed at 1, so a second call updates the same row. The WHERE leaves the row
    // unwritten when neither value has changed.
    sqlite::Statement upsert(impl_->Bounded(),
                             "INSERT INTO adapter(id, key, description) VALUES (1, ?1, ?2) "
                             "ON CONFLICT(id) DO UPDATE SET key = ?1, description = ?2 "
                             "WHERE key <> ?1 OR description <> ?2");
    upsert.Bind(1, key).Bind(2, description).Run();
    return true;
  } catch (const sqlite::Error& failed) {
    error = ErrorOf(failed);
    return false;
  }
}

std::string ChargeHistory::AdapterDescription() {
  try {
    // No adapter row and a failed read both come back as empty text.
    return impl_->Bounded().Text("SELECT description FROM adapter WHERE id = 1").value_or("");
  } catch (const sqlite::Error&) {
    return {};
  }
}

bool ChargeHistory::Add(const std::vector<ChargeReading>& charges,
                        const std::vector<LogReading>& logs, HistoryError& error) {
  try {
    sqlite::Database& db = impl_->Bounded();
    // Charges and logs stand or fall together: an exception before Commit leaves none of this
    // call's rows behind.
    sqlite::Transaction transaction(db);
    sqlite::Statement addCharges(
        db,
        "INSERT INTO charges(date, at, last_data, last_tel1, last_tel2, accumulated_data, "
        "accumulated_tel1, accumulated_tel2, cleared_ports) VALUES (?,?,?,?,?,?,?,?,?)");
    for (const ChargeReading& reading : charges) {
      addCharges.Bind(1, reading.date).Bind(2, InstantOf(reading.date));
      for (int port = 0; port < 3; ++port) {
        // The ports run data, TEL1, TEL2, as the columns do: port 1 fills parameters 4 and 7.
        addCharges.Bind(3 + port, reading.lastCall[static_cast<std::size_t>(port)]);
        addCharges.Bind(6 + port, reading.accumulated[static_cast<std::size_t>(port)]);
      }
      addCharges.Bind(9, static_cast<std::int64_t>(reading.clearedPorts)).Run();
    }
    sqlite::Statement addLog(
        db, "INSERT INTO log_readings(date, at, records, cleared) VALUES (?,?,?,?)");
    // A record read again only moves its last sighting; the first stays.
    sqlite::Statement addRecord(
        db,
        "INSERT INTO log_records(text, first_seen, first_at, last_seen, last_at) "
        "VALUES (?1, ?2, ?3, ?2, ?3) ON CONFLICT(text) DO UPDATE SET "
        "last_seen = excluded.last_seen, last_at = excluded.last_at "
        "WHERE excluded.last_at >= log_records.last_at");
    // A reading without records still gets its row in log_readings. Equal texts, within a reading
    // or across readings, share one row in log_records. Readings may come out of order: if a
    // record was last seen at 200, a reading from 100 does not move that back.
    for (const LogReading& reading : logs) {
      const std::int64_t at = InstantOf(reading.date);
      addLog.Bind(1, reading.date)
          .Bind(2, at)
          .Bind(3, static_cast<std::int64_t>(reading.records.size()))
          .Bind(4, std::int64_t{reading.cleared})
          .Run();
      for (const std::string& record : reading.records)
        addRecord.Bind(1, record).Bind(2, reading.date).Bind(3, at).Run();
    }
    transaction.Commit();
    return true;
  } catch (const sqlite::Error& failed) {
    error = ErrorOf(failed);
    return false;
  }
}

bool ChargeHistory::Charges(std::vector<ChargeReading>& readings, HistoryError& error) {
  try {
    // Sorting is by the number because texts with offsets do not sort by time:
    // 2025-01-02T03:00:00+09:00 is two hours before 2025-01-01T20:00:00+00:00. The id keeps
    // readings of the same second in the order they were added.
    sqlite::Statement all(impl_->Bounded(),
                          "SELECT date, last_data, last_tel1, last_tel2, accumulated_data, "
                          "accumulated_tel1, accumulated_tel2, cleared_ports FROM charges "
                          "ORDER BY at, id");
    while (all.Step()) {
      ChargeReading reading;
      reading.date = all.TextAt(0);
      for (int port = 0; port < 3; ++port) {
        // Result columns count from 0, unlike the parameters in Add: port 2 reads columns 3 and 6.
        reading.lastCall[static_cast<std::size_t>(port)] = all.TextAt(1 + port);
        reading.accumulated[static_cast<std::size_t>(port)] = all.TextAt(4 + port);
      }
      // Bits outside the known ports are dropped, whatever number the file holds.
      reading.clearedPorts = static_cast<unsigned>(all.NumberAt(7)) & kAllPortsCleared;
      readings.push_back(std::move(reading));
    }
    return true;
  } catch (const sqlite::Error& failed) {
    error = ErrorOf(failed);
    return false;
  }
}

bool ChargeHistory::Records(std::vector<LogRecord>& records, HistoryError& error) {
  try {
    // Ordered by first sighting, so a record read again keeps its place. Records first seen in one
    // reading share first_at, and the id keeps them in the order of that reading.
    sqlite::Statement all(impl_->Bounded(),
                          "SELECT text, first_seen, last_seen FROM log_records "
                          "ORDER BY first_at, id");
    while (all.Step()) records.push_back({all.TextAt(0), all.TextAt(1), all.TextAt(2)});
    return true;
  } catch (const sqlite::Error& failed) {
    error = ErrorOf(failed);
    return false;
  }
}

}  // namespace k58::history
