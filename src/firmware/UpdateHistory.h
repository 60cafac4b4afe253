#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "settings/AdapterId.h"

// What each firmware update did, kept in the state folder beside the
// backups, one JSON object a line (updates.jsonl), appended and never
// rewritten: when, which file (with the SHA-256 of the bytes sent), the
// version before and after, how it ended and where the settings before it
// went. An update that left an adapter unfinished is found here again, with
// the backup that brings its settings back.
namespace k58 {

struct UpdateRecord {
  std::string date;             // ISO 8601 with its offset, "2025-01-02T03:04:05+09:00"
  AdapterId adapter;            // the adapter the line was opened to
  std::string file;             // the update file as named
  std::string sha256;           // of the bytes read for the transfer; empty: none read
  std::string before;           // firmware version, "0.00" when unfinished; empty: not known
  std::string after;            // empty: the adapter did not say
  std::string result;           // "ok", or the kind of failure ("refused", "lineLost", ...)
  std::size_t transferred = 0;  // bytes of the file sent
  std::string backup;           // the settings kept before it; empty: none
};

// The history holds years of updates in far less; beyond this only its
// newest part is read.
inline constexpr std::size_t kLargestUpdateHistory = 4 * 1024 * 1024;

class UpdateHistory {
 public:
  explicit UpdateHistory(std::string stateFolder);
  // The state folder of a backups folder ($XDG_STATE_HOME/k58ta/backups),
  // as AutoBackups::StateFolderOf finds it.
  static std::string BesideBackups(const std::string& backupFolder);

  // The history file; empty when no state folder is known.
  const std::string& Path() const { return path_; }

  // Adds the record as one line in a single write, so programs writing at
  // the same moment never mix their lines; makes the folder (owner only)
  // when missing. False with the reason.
  bool Append(const UpdateRecord& record, std::string& error) const;

  // Every record, oldest first; none when there is no history yet. A line
  // that is not a record (cut short, edited) is skipped and counted. False
  // with the reason when the file cannot be read.
  bool Read(std::vector<UpdateRecord>& records, std::string& error,
            std::size_t* skipped = nullptr) const;

  // The newest record of the adapter with that AdapterKey.
  std::optional<UpdateRecord> LastOf(const std::string& adapterKey) const;

 private:
  std::string path_;
};

}  // namespace k58
