#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/SettingsImage.h"
#include "settings/AdapterId.h"

// The adapter's settings kept before something overwrites them: restoring
// defaults, a firmware update, a restore from a file. One backup file each, in
// the format of `k58ta backup`, named by when it was taken, the firmware, what
// was about to happen and the adapter's short name (AdapterKey):
//
//   k58ta-20250301-140509-v1.60-defaults-ttyUSB0.json
//   k58ta-20250301-140509-v1.60-defaults-ttyUSB0-2.json   (the same second)
//
// One machine may serve several adapters, and several programs may write at
// once: a backup never replaces a file, and only the newest kKeptBackups of
// each adapter stay, newest by the date each file records (with its offset
// from UTC), not by the local time in its name; the one just written always
// stays. Names without an adapter (the first format's) count as
// one adapter of their own; files of other names are never touched.
namespace k58 {

enum class BackupReason { Defaults, Update, Restore };

// The word in the file name: "defaults", "update", "restore".
std::string_view ReasonName(BackupReason reason);

// The local time, its offset from UTC in tm_gmtoff.
using LocalClock = std::function<std::tm()>;
std::tm LocalNow();
// "2025-03-01T14:05:09+09:00", as backup files and documents give dates.
std::string IsoDate(const std::tm& time);
// The absolute time of such a date ("Z", and "+0900" of older backup files,
// are read too); nothing for any other text.
std::optional<std::time_t> DateFromIso(std::string_view date);
// Such a date with its offset as "+09:00" (or "Z"); empty for any other
// text.
std::string OffsetDate(std::string_view date);
// An instant as the local time of this machine: "2025-03-01 14:05:09".
std::string LocalDate(std::time_t time);

// One backup found in the folder, as its name tells it.
struct BackupListing {
  std::string date;      // "2025-03-01 14:05:09", the writer's local time in the name
  // "2025-03-01T14:05:09+09:00": the date the file records, else its
  // modification time in UTC; empty when neither is known.
  std::string isoDate;
  std::optional<std::time_t> taken;  // that instant
  bool dateRecorded = false;         // the file records its date
  std::optional<AdapterId> adapterRecorded;  // the adapter the file records
  std::string firmware;  // "1.60"
  std::string reason;    // "defaults", "update", "restore"
  std::string adapter;   // its AdapterKey; empty for a name without one
  std::string path;
};

inline constexpr int kKeptBackups = 20;

// Makes the folder and any missing folder above it, for the owner only;
// false with the reason.
bool MakeOwnFolders(const std::string& folder, std::string& error);

class AutoBackups {
 public:
  explicit AutoBackups(std::string folder, LocalClock clock = LocalNow);

  // $XDG_STATE_HOME/k58ta/backups, else ~/.local/state/k58ta/backups; empty
  // when neither the variable nor a home folder is known.
  static std::string DefaultFolder();
  // The state folder a backups folder is in, where the histories are kept
  // beside it: its parent ("." for a relative one of one name); empty for an
  // empty one.
  static std::string StateFolderOf(const std::string& backupFolder);

  const std::string& Folder() const { return folder_; }
  // The local time its clock gives, as backups are dated.
  std::tm Now() const { return clock_(); }

  // Writes the image of the adapter as a backup taken now, making the folder
  // (for its owner only) when it is missing, then lets that adapter's oldest
  // go beyond kKeptBackups. Hidden files that a program killed while writing
  // left more than an hour ago go too. The new file's path, or false with
  // the reason.
  bool Write(const SettingsImage& image, BackupReason reason, const AdapterId& adapter,
             std::string& path, std::string& error) const;

  // Every backup in the folder, newest first by the time each records; none when the folder is
  // missing. False with the reason when the folder cannot be read.
  bool List(std::vector<BackupListing>& backups, std::string& error) const;

  // The newest backup of the adapter with that AdapterKey kept for that
  // reason, by the time each records; nothing when there is none.
  std::optional<BackupListing> Newest(BackupReason reason, const std::string& adapterKey) const;

 private:
  void Prune(const std::string& adapterKey, const std::string& written) const;

  std::string folder_;
  LocalClock clock_;
};

}  // namespace k58
