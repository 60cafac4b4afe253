/*
 * Finds, opens and fills the SQLite file of each adapter, and sets a damaged one aside so that a
 * new one can take its name. OpenWithin is the shared way in: OpenHistory gives it a fresh
 * deadline, Keep one deadline for all its tries, and ReadHistory goes through OpenHistory without
 * creating anything. Damage can show on opening, which OpenWithin handles, or only while writing,
 * which Keep handles; both rename through MoveAside. What the user should know gathers in the
 * notes, while the error text says why a history could not be opened or read.
 */
#include "history/HistoryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace k58::history {
namespace {

constexpr std::string_view kSuffix = ".sqlite";

std::string Parent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// lstat looks at the name itself, so a symbolic link counts as present even when its target is
// gone.
bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// Renames without ever replacing what is there: false when `to` exists.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  // errno is part of the result: MoveAside takes EEXIST to mean that the name was taken in the
  // meantime and goes on to the next one.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link never replaces either.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  return ::unlink(from.c_str()) == 0;
}

// Sets the damaged file (and its journal files, which belong to it) aside
// under the first free name "KEY.sqlite.damaged-YYYYMMDD-HHMMSS[-n]".
bool MoveAside(const std::string& path, const std::tm& now, std::string& aside,
               std::string& error) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &now);
  for (int n = 1; n < 100; ++n) {
    aside = path + ".damaged-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
    // A "-wal" left beside an otherwise free name rules that name out too, since SQLite would take
    // it for the journal of the file moved there. A second move within the same second ends in
    // "-2".
    if (Exists(aside) || Exists(aside + "-wal")) continue;
    if (RenameNoReplace(path, aside)) {
      // SQLite finds journal files by the database's name, so they have to follow it; left behind,
      // they would lie beside the new database made at the old path.
      for (const char* journal : {"-wal", "-shm", "-journal"}) {
        if (Exists(path + journal)) RenameNoReplace(path + journal, aside + journal);
      }
      return true;
    }
    if (errno != EEXIST) break;
  }
  error = std::strerror(errno);
  return false;
}

}  // namespace

// An empty state folder stays empty instead of turning into "/history" at the root; Keep tests for
// an empty folder before it builds a path.
std::string HistoryFolder(const std::string& stateFolder) {
  return stateFolder.empty() ? std::string() : stateFolder + "/history";
}

std::string HistoryFolderBesideBackups(const std::string& backupFolder) {
  return HistoryFolder(AutoBackups::StateFolderOf(backupFolder));
}

std::string HistoryPath(const std::string& folder, const std::string& adapterKey) {
  return folder + "/" + adapterKey + std::string(kSuffix);
}

std::vector<std::string> KeptAdapters(const std::string& folder) {
  std::vector<std::string> keys;
  DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
  if (!dir) return keys;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The suffix has to end the name, which leaves out "KEY.sqlite-wal" as well as files set aside
    // as "KEY.sqlite.damaged-...".
    if (name.size() > kSuffix.size() && name.ends_with(kSuffix) && name.front() != '.')
      keys.emplace_back(name.substr(0, name.size() - kSuffix.size()));
  }
  ::closedir(dir);
  // readdir gives names in no particular order.
  std::sort(keys.begin(), keys.end());
  return keys;
}

namespace {

// A null result with `movedAside` true and `error` untouched means that a damaged file was set
// aside and `create` did not ask for a new one. Any other null result has its reason in `error`.
std::unique_ptr<ChargeHistory> OpenWithin(const std::string& path, bool create, Language language,
                                          const LocalClock& clock, BusyDeadline deadline,
                                          std::vector<std::string>& notes, bool& movedAside,
                                          std::string& error) {
  movedAside = false;
  if (create && !MakeOwnFolders(Parent(path), error)) {
    error = Parent(path) + ": " + error;
    return nullptr;
  }
  HistoryError why;
  std::unique_ptr<ChargeHistory> history = ChargeHistory::Open(path, create, deadline, why);
  if (history) return history;
  // Only Damaged moves the file; one of a later version, or one another program holds, falls
  // through to the messages below and stays where it is.
  if (why.kind == HistoryError::Kind::Damaged) {
    std::string aside;
    std::string moveError;
    if (!MoveAside(path, clock(), aside, moveError)) {
      error = Say(language,
                  {"{0} is no sound history ({1}) and cannot be moved aside: {2}",
                   "{0} は壊れた履歴です（{1}）。別名にできません: {2}"},
                  {path, why.message, moveError});
      return nullptr;
    }
    notes.push_back(Say(language,
                        {"{0} was no sound history ({1}): moved aside to {2}, a new one started",
                         "{0} は壊れた履歴でした（{1}）。{2} に移し、新しい履歴を始めました"},
                        {path, why.message, aside}));
    movedAside = true;
    if (!create) return nullptr;
    history = ChargeHistory::Open(path, true, deadline, why);
    if (history) return history;
  }
  error = why.kind == HistoryError::Kind::Later
              ? Say(language, {"{0} was written by a later version of k58ta and is left as it is",
                               "{0} は新しいバージョンの k58ta の履歴です。そのままにします"},
                    {path})
              : path + ": " + why.message;
  return nullptr;
}

}  // namespace

std::unique_ptr<ChargeHistory> OpenHistory(const std::string& path, bool create, Language language,
                                           std::vector<std::string>& notes, std::string& error,
                                           bool* movedAside, const LocalClock& clock) {
  bool moved = false;
  std::unique_ptr<ChargeHistory> history = OpenWithin(
      path, create, language, clock, BusyDeadlineIn(kBusyMilliseconds), notes, moved, error);
  if (movedAside) *movedAside = moved;
  return history;
}

bool ReadHistory(const std::string& path, Language language,
                 std::vector<ChargeReading>& charges, std::vector<LogRecord>& records,
                 std::vector<std::string>& notes, std::string& error) {
  if (!Exists(path)) return true;
  bool movedAside = false;
  std::unique_ptr<ChargeHistory> history =
      OpenHistory(path, false, language, notes, error, &movedAside);
  // With no history to read, `movedAside` tells a damaged file now out of the way, a success with
  // nothing in it, from one that could not be opened.
  if (!history) return movedAside;
  HistoryError why;
  if (history->Charges(charges, why) && history->Records(records, why)) return true;
  error = path + ": " + why.message;
  return false;
}

Kept Keeper::Keep(const AdapterId& adapter, const std::vector<ChargeReading>& charges,
                  const std::vector<LogReading>& logs) const {
  Kept result;
  const std::string key = AdapterKey(adapter);
  // Works on the same `result`, so notes gathered earlier, such as a file moved aside, are
  // returned together with the reason.
  const auto notKept = [&](const std::string& why) {
    result.notes.push_back(Say(language_,
                               {"the readings were not kept in the history: {0}",
                                "履歴に記録できませんでした: {0}"},
                               {why}));
    return result;
  };
  if (folder_.empty()) {
    return notKept(Say(language_, {"no state folder (no home folder)",
                                   "状態フォルダがありません（ホームフォルダがありません）"}));
  }
  if (key.empty()) return notKept(Say(language_, {"the adapter is not known", "ＴＡが不明です"}));
  result.path = HistoryPath(folder_, key);
  // A file found damaged while writing is set aside once and the readings
  // go into the new one; a write SQLite refused as busy is tried again. One
  // deadline bounds all of it, SQLite's own waits included: a window stands
  // still while it keeps its readings.
  const BusyDeadline deadline = BusyDeadlineIn(busyMilliseconds_);
  // `attempt` counts damaged files, not tries. A busy write takes its step back: 0 becomes -1 and
  // the loop's increment makes it 0 again. Damage met while writing moves it from 0 to 1, and
  // damage in that second file ends the keeping.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error;
    bool movedAside = false;
    std::unique_ptr<ChargeHistory> history =
        OpenWithin(result.path, true, language_, clock_, deadline, result.notes, movedAside, error);
    if (!history) return notKept(error);
    HistoryError why;
    // When SetAdapter fails, Add is skipped and `why` holds the reason. A failed Add leaves none
    // of the readings behind, so the whole pair can be repeated.
    if (history->SetAdapter(key, AdapterText(adapter), why) && history->Add(charges, logs, why)) {
      result.kept = true;
      return result;
    }
    if (why.kind == HistoryError::Kind::Busy) {
      // Closed before the pause, so that no connection of this program stays on the file while it
      // waits; the next round opens it anew.
      history.reset();
      if (!PauseBeforeRetry(deadline)) return notKept(result.path + ": " + why.message);
      --attempt;
      continue;
    }
    if (why.kind != HistoryError::Kind::Damaged || attempt > 0)
      return notKept(result.path + ": " + why.message);
    // The connection has to be closed before the rename, because SQLite on closing still deals
    // with the journal files under their old names.
    history.reset();
    std::string aside;
    if (!MoveAside(result.path, clock_(), aside, error)) return notKept(result.path + ": " + error);
    result.notes.push_back(Say(language_,
                               {"{0} was damaged ({1}): moved aside to {2}, a new one started",
                                "{0} は壊れていました（{1}）。{2} に移し、新しい履歴を始めました"},
                               {result.path, why.message, aside}));
  }
  return result;
}

}  // namespace k58::history
