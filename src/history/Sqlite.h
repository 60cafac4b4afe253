#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// The few things the history asks of SQLite, each handle closed by its
// owner; a failure is thrown with SQLite's code and words and caught where
// the history turns it into a reason.
namespace k58::sqlite {

class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int Code() const { return code_; }
  // The file is no database, or a damaged one.
  bool Damaged() const;
  // Another program held the database beyond the busy time-out.
  bool Busy() const;

 private:
  int code_;
};

class Statement;

class Database {
 public:
  // Opens the file; `create` makes it when it is missing. Throws Error.
  Database(const std::string& path, bool create);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs statements that return nothing (or whose rows are not wanted).
  void Execute(std::string_view sql);
  // The first column of the first row as a number; nullopt without a row.
  std::optional<std::int64_t> Number(std::string_view sql);
  std::optional<std::string> Text(std::string_view sql);
  void BusyTimeout(int milliseconds);
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// A prepared statement; Bind counts its parameters from 1.
class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::int64_t number);
  // True while there is a row to read; throws on a failure.
  bool Step();
  // Runs it to the end and makes it ready for new parameters.
  void Run();
  void Reset();
  std::string TextAt(int column) const;
  std::int64_t NumberAt(int column) const;

 private:
  Database& db_;
  sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE: the write lock is taken at once (waiting up to the busy
// time-out), so two writers never both hold a reader's lock and deadlock on
// the upgrade. Rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void Commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace k58::sqlite
