/*
 * Runs the history keeper against real SQLite files in temporary folders. A Keeper takes charge
 * readings and log records for an adapter and stores them in a database named after that adapter.
 * The tests then look at the result from two sides: through the history's own reading functions,
 * and through plain SQL on a separate connection. Other cases put something in the keeper's way
 * first, such as a damaged file, a later schema version, an unusable folder or a second writer,
 * and check what was kept, what the notes say and what is left on disk.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "history/HistoryFiles.h"
#include "startup/TempDir.h"

namespace k58::history {
namespace {

namespace fs = std::filesystem;

// The history file takes its name from the by-id link, with dashes turned to underscores:
// usb-FTDI_A600-if00 is kept in usb_FTDI_A600_if00.sqlite, the path many tests spell out.
AdapterId Adapter() { return {1, "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_A600-if00", ""}; }

// The first triple is each port's last call, the second its accumulated charge. Only port 1's
// accumulated charge varies between tests. Bit n of cleared says that port n was cleared after
// this reading.
ChargeReading Reading(const std::string& date, const char* tel1, unsigned cleared = 0) {
  return {date, {"40", "10", "30"}, {"300", tel1, "0"}, cleared};
}

// 2026-02-01 10:04:05 in Japan.
std::tm FebruaryFirst() {
  // Zeroed first, so that the fields not set below hold no stray values.
  std::tm at{};
  at.tm_year = 2026 - 1900;
  // Months count from 0 here, so 1 is February.
  at.tm_mon = 1;
  at.tm_mday = 1;
  at.tm_hour = 10;
  at.tm_min = 4;
  at.tm_sec = 5;
  at.tm_gmtoff = 9 * 3600;
  return at;
}

// Does not make state/history itself; the first successful Keep does that.
Keeper KeeperIn(const TempDir& dir) {
  return Keeper(dir.File("state/history"), LocalNow, Language::English);
}

// Uses EXPECT, since gtest's ASSERT macros need a function that returns void. A file that does not
// open fails the test and gives an empty list, so callers can still compare sizes.
std::vector<ChargeReading> ChargesIn(const std::string& path) {
  std::vector<std::string> notes;
  std::string error;
  std::vector<ChargeReading> readings;
  auto history = OpenHistory(path, false, Language::English, notes, error);
  EXPECT_TRUE(history) << error;
  HistoryError why;
  if (history) {
    EXPECT_TRUE(history->Charges(readings, why)) << why.message;
  }
  return readings;
}

// Gives the first column of the first row as text, or an empty string when the query cannot be
// prepared or yields no row. It asks SQLite directly, so what the history code stored is checked
// without that code.
std::string Sql(const std::string& path, const char* query) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  std::string value;
  if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  // The column's text belongs to the statement, so it is copied into value before this. The
  // statement has to go before the connection, because sqlite3_close refuses while one is still
  // open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

TEST(ChargeHistory, KeepsEachReadingWithTheClearThatFollowedIt) {
  TempDir dir;
  const Keeper keeper = KeeperIn(dir);
  // 0b110 marks ports 1 and 2 as cleared after the first reading. The mark must stay with that
  // reading and not move to the second, where port 1 shows 0.
  const Kept kept = keeper.Keep(Adapter(), {Reading("2026-01-10T10:00:00+09:00", "1200", 0b110),
                                            Reading("2026-01-10T10:00:01+09:00", "0")},
                                {});
  ASSERT_TRUE(kept.kept) << ::testing::PrintToString(kept.notes);
  EXPECT_TRUE(kept.notes.empty());
  EXPECT_EQ(kept.path, dir.File("state/history/usb_FTDI_A600_if00.sqlite"));
  const std::vector<ChargeReading> readings = ChargesIn(kept.path);
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[0].accumulated[1], "1200");
  EXPECT_EQ(readings[0].lastCall[2], "30");
  EXPECT_EQ(readings[0].clearedPorts, 0b110u);
  EXPECT_EQ(readings[1].clearedPorts, 0u);
  // Transactions in WAL, and a version a later program can migrate from.
  EXPECT_EQ(Sql(kept.path, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(Sql(kept.path, "PRAGMA user_version"), std::to_string(kSchemaVersion));
  EXPECT_EQ(Sql(kept.path, "SELECT description FROM adapter"),
            AdapterText(Adapter()));
  // The folder is open to its owner alone. The mask leaves out bits such as set-group-id, which a
  // folder can inherit from its parent.
  EXPECT_EQ(fs::status(dir.File("state/history")).permissions() & fs::perms::all,
            fs::perms::owner_all);
}

TEST(ChargeHistory, KeepsEachLogRecordOnceWithWhenItWasFirstAndLastSeen) {
  TempDir dir;
  const Keeper keeper = KeeperIn(dir);
  ASSERT_TRUE(keeper.Keep(Adapter(), {}, {{"2026-01-10T10:00:00+09:00", {"A 0312345678", "B 0311"}, false}}).kept);
  // A is seen in both runs, so it stays one record and its last date moves on to the 12th. B is
  // missing from the second run and keeps the 10th, while C is new.
  ASSERT_TRUE(keeper.Keep(Adapter(), {}, {{"2026-01-12T10:00:00+09:00", {"A 0312345678", "C 099"}, true}}).kept);
  std::vector<std::string> notes;
  std::string error;
  auto history = OpenHistory(dir.File("state/history/usb_FTDI_A600_if00.sqlite"), false,
                             Language::English, notes, error);
  ASSERT_TRUE(history) << error;
  std::vector<LogRecord> records;
  HistoryError why;
  ASSERT_TRUE(history->Records(records, why));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, "A 0312345678");
  EXPECT_EQ(records[0].firstSeen, "2026-01-10T10:00:00+09:00");
  EXPECT_EQ(records[0].lastSeen, "2026-01-12T10:00:00+09:00");
  EXPECT_EQ(records[1].text, "B 0311");
  EXPECT_EQ(records[1].lastSeen, "2026-01-10T10:00:00+09:00");
  EXPECT_EQ(records[2].text, "C 099");
  // Each run also leaves a row of its own in log_readings, with whether the log was cleared: 0 for
  // the first run, 1 for the second.
  EXPECT_EQ(Sql(dir.File("state/history/usb_FTDI_A600_if00.sqlite"),
                "SELECT group_concat(cleared) FROM log_readings"),
            "0,1");
}

// What can lie at a history's path, and what becomes of it.
struct DamagedCase {
  // Shown when a case fails, and also read by the test: a name starting with "another" makes it
  // build a foreign database instead of writing content.
  const char* name;
  std::string content;
  bool movedAside;
};

// Gives the first keep bytes of a genuine history, or all of it when keep is larger. The 400
// readings make the file several pages long, so that there is something to overwrite or cut off.
// Calls with the same dir write to the same source file.
std::string RealHistoryCut(const TempDir& dir, std::size_t keep) {
  const Keeper keeper(dir.File("source"), LocalNow, Language::English);
  std::vector<ChargeReading> many;
  for (int i = 0; i < 400; ++i) many.push_back(Reading("2026-01-10T10:00:00+09:00", "12"));
  const Kept kept = keeper.Keep(Adapter(), many, {});
  // Folded into the main file, so that the bytes are the whole database.
  Sql(kept.path, "PRAGMA wal_checkpoint(TRUNCATE)");
  std::string bytes = TempDir::Read(kept.path);
  return bytes.substr(0, std::min(keep, bytes.size()));
}

TEST(ChargeHistory, AFileThatIsNoSoundHistoryIsMovedAsideNeverOverwritten) {
  TempDir dir;
  std::string badHeader = RealHistoryCut(dir, 1 << 20);
  badHeader.replace(0, 16, "SQLite format 2");
  std::string badPages = RealHistoryCut(dir, 1 << 20);
  // The first 4096 bytes stay as they were, so the file still starts like a SQLite database and
  // the damage lies further in.
  for (std::size_t i = 4096; i < badPages.size(); ++i) badPages[i] = static_cast<char>(0x5a);
  const std::vector<DamagedCase> cases = {
      {"an empty file is a new database", "", false},
      {"text", "month,tel1\n2026-01,300\n", true},
      {"a header that is no SQLite header", badHeader, true},
      {"pages overwritten", badPages, true},
      {"cut short after the first pages", RealHistoryCut(dir, 8192), true},
      {"another program's SQLite database", "", true},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so that the files found set aside below come from this case
    // alone.
    TempDir state;
    const std::string path = state.File("state/history/usb_FTDI_A600_if00.sqlite");
    fs::create_directories(state.File("state/history"));
    if (std::string(c.name).starts_with("another")) {
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      sqlite3_exec(db, "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES ('x')", nullptr,
                   nullptr, nullptr);
      sqlite3_close(db);
    } else {
      TempDir::Write(path, c.content);
    }
    // Read before Keep runs, since Keep may rename the file.
    const std::string before = TempDir::Read(path);
    // The name set aside is dated by the keeper's clock.
    const Keeper keeper(state.File("state/history"), FebruaryFirst, Language::English);
    const Kept kept = keeper.Keep(Adapter(), {Reading("2026-02-01T10:00:00+09:00", "5")}, {});
    EXPECT_TRUE(kept.kept) << ::testing::PrintToString(kept.notes);
    // The new reading is alone in the file at the usual path, so a new database was started there.
    EXPECT_EQ(ChargesIn(path).size(), 1u);
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(state.File("state/history"))) {
      // SQLite's -wal and -shm companions may have been moved along with the database; they are
      // skipped so that each database counts once.
      if (entry.path().filename().string().find(".damaged-") != std::string::npos &&
          !entry.path().string().ends_with("-wal") && !entry.path().string().ends_with("-shm"))
        aside.push_back(entry.path());
    }
    // An empty file holds nothing to save, so it is used in place and no note is given.
    if (!c.movedAside) {
      EXPECT_TRUE(aside.empty());
      EXPECT_TRUE(kept.notes.empty());
      continue;
    }
    // Stops here on any other count, because aside[0] is used below.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].filename(), "usb_FTDI_A600_if00.sqlite.damaged-20260201-100405");
    EXPECT_EQ(TempDir::Read(aside[0].string()), before);  // untouched, byte for byte
    // One note tells the user both where the history was and where the old file is now.
    ASSERT_EQ(kept.notes.size(), 1u);
    EXPECT_NE(kept.notes[0].find(path), std::string::npos) << kept.notes[0];
    EXPECT_NE(kept.notes[0].find(aside[0].string()), std::string::npos) << kept.notes[0];
  }
}

TEST(ChargeHistory, AHistoryOfALaterVersionIsLeftAsItIs) {
  TempDir dir;
  const Keeper keeper = KeeperIn(dir);
  const Kept first = keeper.Keep(Adapter(), {Reading("2026-01-10T10:00:00+09:00", "1")}, {});
  ASSERT_TRUE(first.kept);
  sqlite3* db = nullptr;
  sqlite3_open(first.path.c_str(), &db);
  // Turns the sound history just written into one with a schema version this program does not
  // know.
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const Kept later = keeper.Keep(Adapter(), {Reading("2026-01-11T10:00:00+09:00", "2")}, {});
  EXPECT_FALSE(later.kept);
  ASSERT_EQ(later.notes.size(), 1u);
  EXPECT_NE(later.notes[0].find("later version"), std::string::npos) << later.notes[0];
  // Counted with plain SQL, since the history code turns this version away. Still 1: the refused
  // reading was not added.
  EXPECT_EQ(Sql(first.path, "SELECT count(*) FROM charges"), "1");
}

// Reading sets a damaged file aside and has nothing to show, which is no
// failure; a later version's file is one, whatever notes came before.
TEST(ChargeHistory, ReadingSaysWhetherTheFileWasMovedAside) {
  TempDir dir;
  const Keeper keeper = KeeperIn(dir);
  const std::string later =
      keeper.Keep(Adapter(), {Reading("2026-01-10T10:00:00+09:00", "1")}, {}).path;
  sqlite3* db = nullptr;
  sqlite3_open(later.c_str(), &db);
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const std::string damaged = dir.File("state/history/ttyS0.sqlite");
  TempDir::Write(damaged, "month,tel1\n2026-01,300\n");
  const struct {
    std::string path;
    bool movedAside;
  } cases[] = {{damaged, true}, {later, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Starts with a note already in the list, so that a result worked out from whether notes is
    // empty would be wrong. Moving the damaged file adds a second note; the later version adds
    // none and reports through error.
    std::vector<std::string> notes{"a note said before"};
    std::string error;
    std::vector<ChargeReading> charges;
    std::vector<LogRecord> records;
    EXPECT_EQ(ReadHistory(c.path, Language::English, charges, records, notes, error), c.movedAside);
    EXPECT_EQ(notes.size(), c.movedAside ? 2u : 1u);
    EXPECT_TRUE(charges.empty());
    EXPECT_EQ(error.empty(), c.movedAside) << error;
  }
}

TEST(ChargeHistory, AStateFolderThatCannotBeWrittenSaysWhatWasNotKept) {
  TempDir dir;
  // A file where the folder should be: no user, root included, can write there.
  TempDir::Write(dir.File("state"), "x");
  const Kept kept = KeeperIn(dir).Keep(Adapter(), {Reading("2026-01-10T10:00:00+09:00", "1")}, {});
  EXPECT_FALSE(kept.kept);
  ASSERT_EQ(kept.notes.size(), 1u);
  EXPECT_NE(kept.notes[0].find("not kept"), std::string::npos) << kept.notes[0];
  EXPECT_NE(kept.notes[0].find(dir.File("state")), std::string::npos) << kept.notes[0];

  // An adapter with no fields set gives no name to file under, so nothing is kept. The note comes
  // in the keeper's language.
  const Kept unknown = Keeper(dir.File("s2"), LocalNow, Language::Japanese)
                           .Keep(AdapterId{}, {Reading("2026-01-10T10:00:00+09:00", "1")}, {});
  EXPECT_FALSE(unknown.kept);
  EXPECT_EQ(unknown.notes, std::vector<std::string>{"履歴に記録できませんでした: ＴＡが不明です"});
}

TEST(ChargeHistory, TwoWritersAtOnceWaitForEachOtherAndLoseNothing) {
  TempDir dir;
  const Keeper keeper = KeeperIn(dir);
  constexpr int kEach = 150;
  // One list for each writer, so the threads share no vector and need no lock. They are read after
  // both joins.
  std::vector<std::string> failures[2];
  const auto write = [&](int writer) {
    for (int i = 0; i < kEach; ++i) {
      // Each writer opens the file afresh, as a window and a k58ta would.
      const Kept kept = keeper.Keep(
          Adapter(), {Reading("2026-01-10T10:00:00+09:00", std::to_string(writer * 1000 + i).c_str())},
          {{"2026-01-10T10:00:00+09:00", {"record " + std::to_string(i)}, false}});
      if (!kept.kept) failures[writer].insert(failures[writer].end(), kept.notes.begin(), kept.notes.end());
    }
  };
  std::thread first(write, 0);
  std::thread second(write, 1);
  first.join();
  second.join();
  EXPECT_TRUE(failures[0].empty()) << ::testing::PrintToString(failures[0]);
  EXPECT_TRUE(failures[1].empty()) << ::testing::PrintToString(failures[1]);
  const std::string path = dir.File("state/history/usb_FTDI_A600_if00.sqlite");
  // The charges differ between writers, 0 to 149 and 1000 to 1149, and all 300 must be there. Both
  // writers send the same 150 log texts, which must end up as 150 records even when they arrive at
  // the same time.
  EXPECT_EQ(ChargesIn(path).size(), 2u * kEach);
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM log_records"), std::to_string(kEach));
  EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok");
}

// The bound holds for all tries together, SQLite's own waits in each
// included: another program holding the write lock longer makes the
// readings not kept once it has passed. The lock is let go well before a
// bound counted per try would run out, so waiting it out shows as kept.
TEST(ChargeHistory, AWriterHoldingTheFileLongerThanTheBoundIsNotWaitedOut) {
  TempDir dir;
  // Sets the bound to 300 instead of taking the keeper's default as the other tests do.
  const Keeper keeper(dir.File("state/history"), LocalNow, Language::English, 300);
  // Makes the database first, because the other connection below opens it without the flag that
  // would create it.
  ASSERT_TRUE(keeper.Keep(Adapter(), {Reading("2026-01-10T10:00:00+09:00", "1")}, {}).kept);
  const std::string path = dir.File("state/history/usb_FTDI_A600_if00.sqlite");

  std::promise<void> locked;
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  std::thread other([&] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Takes the write lock at once; a plain BEGIN would wait for the first write.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    locked.set_value();
    std::unique_lock<std::mutex> lock(mutex);
    // Holds the lock until the test is done with Keep, or for 2 seconds at most, so that a Keep
    // that waits too long ends with the readings kept and fails the test instead of hanging it.
    cv.wait_for(lock, std::chrono::seconds(2), [&] { return done; });
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  });
  // Keep must not start before the lock is held, or it could simply succeed.
  locked.get_future().wait();
  const Kept busy = keeper.Keep(Adapter(), {Reading("2026-01-10T10:00:01+09:00", "2")}, {});
  {
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  cv.notify_one();
  // No ASSERT stands between starting the thread and this join, since returning early would
  // destroy a running thread and end the whole program.
  other.join();

  EXPECT_FALSE(busy.kept);
  EXPECT_EQ(busy.notes, std::vector<std::string>{"the readings were not kept in the history: " +
                                                 path + ": database is locked"});
  EXPECT_EQ(ChargesIn(path).size(), 1u);
}

TEST(ChargeHistory, KnowsTheAdaptersItKeeps) {
  TempDir dir;
  const Keeper keeper = KeeperIn(dir);
  ASSERT_TRUE(keeper.Keep(Adapter(), {Reading("2026-01-10T10:00:00+09:00", "1")}, {}).kept);
  // Without a by-id link the name comes from the device, /dev/ttyS0 giving ttyS0.
  ASSERT_TRUE(keeper.Keep(AdapterId{2, "/dev/ttyS0", "", ""},
                          {Reading("2026-01-10T10:00:00+09:00", "1")}, {}).kept);
  TempDir::Write(dir.File("state/history/notes.txt"), "x");
  // The text file is not taken for an adapter, and ttyS0 is listed first though it was kept
  // second.
  EXPECT_EQ(KeptAdapters(dir.File("state/history")),
            (std::vector<std::string>{"ttyS0", "usb_FTDI_A600_if00"}));
}

}  // namespace
}  // namespace k58::history
