/*
 * Wraps SQLite's C interface so that handles are released with their objects and failures in
 * opening, preparing, binding and running are thrown as Error. Database owns the connection,
 * Statement goes from binding through stepping to reading columns, and Transaction brackets writes
 * between its constructor and Commit. Statement and Transaction keep a reference to their
 * Database, which therefore has to outlive them.
 */
#include "history/Sqlite.h"

#include <sqlite3.h>

namespace k58::sqlite {
namespace {

[[noreturn]] void Throw(sqlite3* db, int code) {
  const char* words = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw Error(code, words ? words : sqlite3_errstr(code));
}

}  // namespace

bool Error::Damaged() const {
  // Extended codes keep the primary one in their low byte: SQLITE_CORRUPT_VTAB, 267, masked with
  // 0xff gives 11, SQLITE_CORRUPT.
  const int primary = code_ & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Error::Busy() const {
  const int primary = code_ & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

Database::Database(const std::string& path, bool create) {
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                    SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX;
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    // SQLite can hand out a handle even when opening fails. Its message is copied before the close
    // frees it, and the close happens here because a throwing constructor never reaches the
    // destructor.
    const std::string words = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw Error(code, words);
  }
  sqlite3_extended_result_codes(db_, 1);
}

Database::~Database() { sqlite3_close_v2(db_); }

void Database::Execute(std::string_view sql) {
  // sqlite3_exec needs a terminating null, which a string_view does not promise.
  const std::string text(sql);
  char* message = nullptr;
  const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (code == SQLITE_OK) return;
  const std::string words = message ? message : sqlite3_errstr(code);
  sqlite3_free(message);
  throw Error(code, words);
}

// An SQL NULL in the row reads as 0, not as nullopt.
std::optional<std::int64_t> Database::Number(std::string_view sql) {
  Statement statement(*this, sql);
  if (!statement.Step()) return std::nullopt;
  return statement.NumberAt(0);
}

std::optional<std::string> Database::Text(std::string_view sql) {
  Statement statement(*this, sql);
  if (!statement.Step()) return std::nullopt;
  return statement.TextAt(0);
}

void Database::BusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
  const int code = sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()),
                                      &statement_, nullptr);
  if (code != SQLITE_OK) Throw(db.Handle(), code);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go before the
  // statement runs.
  const int code = sqlite3_bind_text64(statement_, index, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
  if (code != SQLITE_OK) Throw(db_.Handle(), code);
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t number) {
  const int code = sqlite3_bind_int64(statement_, index, number);
  if (code != SQLITE_OK) Throw(db_.Handle(), code);
  return *this;
}

bool Statement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  Throw(db_.Handle(), code);
}

void Statement::Run() {
  while (Step()) {
  }
  Reset();
}

void Statement::Reset() {
  sqlite3_reset(statement_);
  // sqlite3_reset alone keeps the bound values, and a parameter not bound again would carry over
  // the last one.
  sqlite3_clear_bindings(statement_);
}

std::string Statement::TextAt(int column) const {
  // The text is asked for first, as that may convert the value; the byte count then fits the
  // converted form. The copy is needed because the pointer dies with the next step or reset.
  const auto* text = sqlite3_column_text(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
              : std::string();
}

std::int64_t Statement::NumberAt(int column) const {
  return sqlite3_column_int64(statement_, column);
}

Transaction::Transaction(Database& db) : db_(db) { db_.Execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (done_) return;
  try {
    db_.Execute("ROLLBACK");
  } catch (const Error&) {
    // A failed statement may have rolled it back already.
  }
}

void Transaction::Commit() {
  db_.Execute("COMMIT");
  // Set only after COMMIT succeeded; if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace k58::sqlite
