#include "settings/AutoBackups.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "settings/BackupFile.h"
#include "settings/FileIo.h"
#include "settings/SettingsWords.h"

namespace k58 {
namespace {

constexpr std::string_view kPrefix = "k58ta-";
constexpr std::string_view kSuffix = ".json";
// ParseName accepts only the reasons in this table, so a new BackupReason has to be added here as
// well as in ReasonName.
constexpr BackupReason kReasons[] = {BackupReason::Defaults, BackupReason::Update,
                                     BackupReason::Restore};

bool AllDigits(std::string_view text, std::size_t count) {
  return text.size() == count &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty fields are kept: "a--b" gives three parts, the middle one empty, so a doubled separator
// shifts no later field into its place.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// A backup's name taken apart; the sequence tells apart backups of the same
// second. False for any other file.
struct NameParts {
  std::string stamp;  // "20250301-140509", the writer's local time
  int sequence = 1;
  std::time_t taken = 0;  // absolute time, from the file itself
  BackupListing listing;
};

// Six digits at most keep the value within what std::stoi can return as an int.
bool IsSequence(std::string_view field) {
  return !field.empty() && field.size() <= 6 && AllDigits(field, field.size());
}

// An adapter's short name as AdapterKey makes it; never only digits.
bool IsAdapterKey(std::string_view field) {
  return !field.empty() && field.size() <= kAdapterKeyLength && !IsSequence(field) &&
         std::all_of(field.begin(), field.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_';
         });
}

bool ParseName(std::string_view name, NameParts& parts) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::vector<std::string_view> fields = Split(name, '-');
  if (fields.size() < 4 || fields.size() > 6) return false;
  const std::string_view day = fields[0], time = fields[1], version = fields[2];
  if (!AllDigits(day, 8) || !AllDigits(time, 6)) return false;
  if (version.size() < 2 || version[0] != 'v') return false;
  if (std::none_of(std::begin(kReasons), std::end(kReasons),
                   [&](BackupReason r) { return ReasonName(r) == fields[3]; }))
    return false;
  // After the reason: [adapter] [sequence].
  std::size_t next = 4;
  if (next < fields.size() && IsAdapterKey(fields[next])) parts.listing.adapter = fields[next++];
  if (next < fields.size()) {
    if (!IsSequence(fields[next])) return false;
    std::from_chars(fields[next].data(), fields[next].data() + fields[next].size(),
                    parts.sequence);
    ++next;
  }
  if (next != fields.size()) return false;
  parts.stamp = std::string(day) + "-" + std::string(time);
  parts.listing.date = std::string(day.substr(0, 4)) + "-" + std::string(day.substr(4, 2)) + "-" +
                       std::string(day.substr(6, 2)) + " " + std::string(time.substr(0, 2)) + ":" +
                       std::string(time.substr(2, 2)) + ":" + std::string(time.substr(4, 2));
  parts.listing.firmware = std::string(version.substr(1));
  parts.listing.reason = std::string(fields[3]);
  return true;
}

// The name's stamp is the writer's local time, which another time zone or a
// clock set back makes a lie: age goes by absolute time, the name only tells
// apart what was taken in the same second.
bool Older(const NameParts& a, const NameParts& b) {
  return std::tie(a.taken, a.stamp, a.sequence) < std::tie(b.taken, b.stamp, b.sequence);
}

std::string UtcDate(std::time_t time) {
  std::tm utc{};
  if (!::gmtime_r(&time, &utc)) return {};
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The adapter a file records, read as far as it is sound: a listing shows
// it, the file's full check is the restore's.
std::optional<AdapterId> RecordedAdapter(const nlohmann::json& json) {
  const auto found = json.find("adapter");
  if (found == json.end() || !found->is_object()) return std::nullopt;
  AdapterId adapter;
  if (const auto com = found->find("com"); com != found->end() && com->is_number_integer() &&
                                           com->get<std::int64_t>() >= 1 &&
                                           com->get<std::int64_t>() <= 9)
    adapter.com = com->get<int>();
  const auto text = [&](const char* key) {
    const auto field = found->find(key);
    return field != found->end() && field->is_string() ? field->get<std::string>()
                                                       : std::string();
  };
  adapter.device = text("device");
  adapter.stableName = text("stableName");
  adapter.address = text("address");
  return adapter;
}

// When a backup was taken: the date it records with its offset, else the
// file's modification time, else the earliest time there is, so that a file
// whose time cannot be known goes first. The listing gets that time, as a
// script reads it too, and the adapter the file records.
std::time_t TakenAt(BackupListing& listing) {
  std::string text;
  FileOpening opening;
  if (ReadRegularFile(listing.path, kLargestBackup, text, opening)) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_object()) {
      listing.adapterRecorded = RecordedAdapter(json);
      if (const auto found = json.find("date"); found != json.end() && found->is_string()) {
        if (const std::optional<std::time_t> taken = DateFromIso(found->get<std::string>())) {
          listing.isoDate = OffsetDate(found->get<std::string>());
          listing.taken = taken;
          listing.dateRecorded = true;
          return *taken;
        }
      }
    }
  }
  struct stat info {};
  if (::lstat(listing.path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    listing.isoDate = UtcDate(info.st_mtime);
    listing.taken = info.st_mtime;
    return info.st_mtime;
  }
  return std::numeric_limits<std::time_t>::min();
}

// The backups of a folder, oldest first.
bool ReadFolder(const std::string& folder, std::vector<NameParts>& found, std::string& error) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    if (errno == ENOENT) return true;
    error = std::strerror(errno);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    NameParts parts;
    if (!ParseName(entry->d_name, parts)) continue;
    parts.listing.path = folder + "/" + entry->d_name;
    parts.taken = TakenAt(parts.listing);
    found.push_back(std::move(parts));
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(), Older);
  return true;
}

// The password database is asked only when HOME is unset or not an absolute path; empty when
// neither gives one.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir == '/')
    return user->pw_dir;
  return {};
}

}  // namespace

// Makes the folder and any missing folder above it, for the owner only: the
// state folder holds the user's own data and no one else's to read.
bool MakeOwnFolders(const std::string& folder, std::string& error) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = std::strerror(errno);
      return false;
    }
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

std::string_view ReasonName(BackupReason reason) {
  switch (reason) {
    case BackupReason::Defaults:
      return "defaults";
    case BackupReason::Update:
      return "update";
    case BackupReason::Restore:
      return "restore";
  }
  return {};
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string IsoDate(const std::tm& time) {
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &time);
  std::string date(text, length);
  // strftime has only the basic form of the offset.
  if (date.size() == 24) date.insert(22, ":");
  return date;
}

std::optional<std::time_t> DateFromIso(std::string_view date) {
  // "2025-03-01T14:05:09+09:00", "...Z", "...+0900"; nothing more, nothing less.
  const auto number = [&](std::size_t at, std::size_t digits) -> std::optional<int> {
    if (at + digits > date.size() || !AllDigits(date.substr(at, digits), digits))
      return std::nullopt;
    int value = 0;
    std::from_chars(date.data() + at, date.data() + at + digits, value);
    return value;
  };
  if (date.size() < 20 || date[4] != '-' || date[7] != '-' || date[10] != 'T' || date[13] != ':' ||
      date[16] != ':')
    return std::nullopt;
  const auto year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2),
             minute = number(14, 2), second = number(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  std::tm time{};
  time.tm_year = *year;
  time.tm_mon = *month;
  time.tm_mday = *day;
  time.tm_hour = *hour;
  time.tm_min = *minute;
  time.tm_sec = *second;
  const std::string_view zone = date.substr(19);
  long offset = 0;
  if (zone != "Z") {
    const bool colon = zone.size() == 6 && zone[3] == ':';
    if ((zone.size() != 5 && !colon) || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
    const auto hours = number(20, 2), minutes = number(colon ? 23 : 22, 2);
    if (!hours || !minutes) return std::nullopt;
    offset = (*hours * 60L + *minutes) * 60L;
    if (zone[0] == '-') offset = -offset;
  }
  if (time.tm_mon < 1 || time.tm_mon > 12 || time.tm_mday < 1 || time.tm_mday > 31 ||
      time.tm_hour > 23 || time.tm_min > 59 || time.tm_sec > 60)
    return std::nullopt;
  time.tm_year -= 1900;
  time.tm_mon -= 1;
  return ::timegm(&time) - offset;
}

std::string OffsetDate(std::string_view date) {
  if (!DateFromIso(date)) return {};
  std::string text(date);
  // "+0900" is the basic form of the offset; the extended date before it
  // wants "+09:00".
  if (text.size() == 24) text.insert(22, ":");
  return text;
}

std::string LocalDate(std::time_t time) {
  std::tm local{};
  if (!::localtime_r(&time, &local)) return {};
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

AutoBackups::AutoBackups(std::string folder, LocalClock clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {}

std::string AutoBackups::DefaultFolder() {
  // A relative XDG_STATE_HOME is invalid and is to be ignored.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
    return std::string(state) + "/k58ta/backups";
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.local/state/k58ta/backups";
}

std::string AutoBackups::StateFolderOf(const std::string& backupFolder) {
  if (backupFolder.empty()) return {};
  std::string folder = backupFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

bool AutoBackups::Write(const SettingsImage& image, BackupReason reason, const AdapterId& adapter,
                        std::string& path, std::string& error) const {
  if (folder_.empty()) {
    error = "no home folder";
    return false;
  }
  if (!MakeOwnFolders(folder_, error)) return false;
  const std::tm now = clock_();
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &now);
  const std::string key = AdapterKey(adapter);
  const std::string stem = std::string(kPrefix) + stamp + "-v" + VersionText(image.RomVersion) +
                           "-" + std::string(ReasonName(reason)) + (key.empty() ? "" : "-" + key);
  const auto name = [&](int attempt) {
    return stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + std::string(kSuffix);
  };
  RemoveStaleTemporaries(folder_);
  if (!WriteUnderFreeName(folder_, name, BackupText(image, IsoDate(now), adapter), path, error))
    return false;
  Prune(key, path);
  return true;
}

bool AutoBackups::List(std::vector<BackupListing>& backups, std::string& error) const {
  std::vector<NameParts> found;
  if (!ReadFolder(folder_, found, error)) return false;
  // Cleared only once the folder has been read, so the caller's list is left as it was on failure.
  backups.clear();
  for (auto it = found.rbegin(); it != found.rend(); ++it) backups.push_back(it->listing);
  return true;
}

std::optional<BackupListing> AutoBackups::Newest(BackupReason reason,
                                                 const std::string& adapterKey) const {
  std::vector<NameParts> found;
  std::string ignored;
  if (!ReadFolder(folder_, found, ignored)) return std::nullopt;
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    if (it->listing.adapter == adapterKey && it->listing.reason == ReasonName(reason))
      return it->listing;
  }
  return std::nullopt;
}

// Only whole files under their final names are seen (a file being written
// has a hidden name), and only the one adapter's are counted and removed.
// The one just written stays whatever the others' dates: its path is what the
// caller reports.
void AutoBackups::Prune(const std::string& adapterKey, const std::string& written) const {
  std::vector<NameParts> found;
  std::string ignored;
  if (!ReadFolder(folder_, found, ignored)) return;
  std::erase_if(found, [&](const NameParts& p) { return p.listing.adapter != adapterKey; });
  std::size_t surplus = found.size() > kKeptBackups ? found.size() - kKeptBackups : 0;
  for (const NameParts& old : found) {
    if (surplus == 0) break;
    if (old.listing.path == written) continue;
    ::unlink(old.listing.path.c_str());
    --surplus;
  }
}

}  // namespace k58
