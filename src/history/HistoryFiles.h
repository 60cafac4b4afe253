#pragma once

#include <memory>
#include <string>
#include <vector>

#include "history/ChargeHistory.h"
#include "language/Language.h"
#include "settings/AdapterId.h"
#include "settings/AutoBackups.h"

// Where the histories live and how a program keeps its readings there:
// $XDG_STATE_HOME/k58ta/history/KEY.sqlite, one per adapter (its
// AdapterKey). A file that is damaged or no history of ours is moved aside,
// never overwritten, and a new one started; keeping never stops a reading
// from being shown: what could not be kept is said instead.
namespace k58::history {

// The histories' folder in the state folder ($XDG_STATE_HOME/k58ta); empty
// for an empty one.
std::string HistoryFolder(const std::string& stateFolder);
// The state folder's histories, for the automatic backups' folder beside them.
std::string HistoryFolderBesideBackups(const std::string& backupFolder);
std::string HistoryPath(const std::string& folder, const std::string& adapterKey);

// The adapters with a history in the folder, by key, sorted.
std::vector<std::string> KeptAdapters(const std::string& folder);

// Opens a history, moving a damaged one aside first (`notes` then names
// both paths, the one set aside dated by `clock`; `movedAside` says it) and
// starting anew; `create` makes a missing one (and the folder). Nothing,
// with why in `error`, when it cannot be used; nothing, without an error,
// when one was moved aside and `create` is not given.
std::unique_ptr<ChargeHistory> OpenHistory(const std::string& path, bool create, Language language,
                                           std::vector<std::string>& notes, std::string& error,
                                           bool* movedAside = nullptr,
                                           const LocalClock& clock = LocalNow);

// Everything the history at `path` holds; a missing one holds nothing. A
// damaged one is moved aside (said in `notes`) and holds nothing either.
// False with why when it cannot be read.
bool ReadHistory(const std::string& path, Language language,
                 std::vector<ChargeReading>& charges, std::vector<LogRecord>& records,
                 std::vector<std::string>& notes, std::string& error);

// What became of keeping readings.
struct Kept {
  std::string path;                // the history they went to; empty when none is known
  bool kept = false;               // all of them are in it
  std::vector<std::string> notes;  // what the user is to know: a file moved aside, why not kept
};

// What a program read (and cleared): kept in the adapter's history in one
// transaction; a damaged file found on the way is moved aside and the
// readings go into a new one.
class Keeper {
 public:
  // Another writer is waited for at most `busyMilliseconds` in all.
  Keeper(std::string folder, LocalClock clock, Language language,
         int busyMilliseconds = kBusyMilliseconds)
      : folder_(std::move(folder)),
        clock_(std::move(clock)),
        language_(language),
        busyMilliseconds_(busyMilliseconds) {}

  Kept Keep(const AdapterId& adapter, const std::vector<ChargeReading>& charges,
            const std::vector<LogReading>& logs) const;

  const std::string& Folder() const { return folder_; }
  // "2026-12-16T10:04:01+09:00" now, as readings are dated.
  std::string Now() const { return IsoDate(clock_()); }

 private:
  std::string folder_;
  LocalClock clock_;
  Language language_;
  int busyMilliseconds_;
};

}  // namespace k58::history
