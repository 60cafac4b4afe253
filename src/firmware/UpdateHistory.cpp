/*
 * Turns update records into JSON lines and back, and keeps them in one append-only file under the
 * state folder. Append builds the whole line in memory and hands it to the system in one write,
 * after checking that the last line already there was finished. Read takes the file's bounded
 * tail, splits it at newlines and lets through only lines that pass every field check, so a
 * damaged line costs itself and not the history. LastOf searches what Read returns from the end.
 * Nothing is cached: each call opens the file anew, and the path is the only state.
 */
#include "firmware/UpdateHistory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/RegularFile.h"
#include "settings/AutoBackups.h"
#include "settings/FileIo.h"

namespace k58 {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kHistoryName = "updates.jsonl";

// Empty text is stored as null, and TextField turns null back into empty text, so a record
// survives the round trip.
Json TextOrNull(const std::string& text) { return text.empty() ? Json() : Json(text); }

// A field of a line: its text, or empty for null; false when it is neither.
bool TextField(const Json& object, const char* key, std::string& text) {
  // A missing key counts like null and leaves text untouched, so callers pass a field that is
  // still empty.
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_string()) return false;
  text = found->get<std::string>();
  return true;
}

Json RecordJson(const UpdateRecord& r) {
  const AdapterId& a = r.adapter;
  // A port number of 0 is written as null, because RecordOf accepts only null or 1 to 9 and would
  // skip the whole line over a 0.
  return {{"date", r.date},
          {"adapter",
           {{"com", a.com != 0 ? Json(a.com) : Json()},
            {"device", TextOrNull(a.device)},
            {"stableName", TextOrNull(a.stableName)},
            {"address", TextOrNull(a.address)}}},
          {"file", r.file},
          {"sha256", TextOrNull(r.sha256)},
          {"before", TextOrNull(r.before)},
          {"after", TextOrNull(r.after)},
          {"result", r.result},
          {"transferred", r.transferred},
          {"backup", TextOrNull(r.backup)}};
}

// One line of the file, checked field by field: it is outside input.
std::optional<UpdateRecord> RecordOf(std::string_view line) {
  // With exceptions switched off, broken JSON gives a discarded value, which is no object and ends
  // in the next check.
  const Json json = Json::parse(line, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  UpdateRecord r;
  const auto adapter = json.find("adapter");
  if (adapter == json.end() || !adapter->is_object()) return std::nullopt;
  const auto com = adapter->find("com");
  if (com != adapter->end() && !com->is_null()) {
    if (!com->is_number_integer() || com->get<long long>() < 1 || com->get<long long>() > 9)
      return std::nullopt;
    r.adapter.com = com->get<int>();
  }
  const auto transferred = json.find("transferred");
  // Only a non-negative whole number passes: -1, 1.5 and "512" in quotes each make the line no
  // record.
  if (transferred == json.end() || !transferred->is_number_unsigned()) return std::nullopt;
  r.transferred = transferred->get<std::size_t>();
  const bool fields = TextField(*adapter, "device", r.adapter.device) &&
                      TextField(*adapter, "stableName", r.adapter.stableName) &&
                      TextField(*adapter, "address", r.adapter.address) &&
                      TextField(json, "date", r.date) && TextField(json, "file", r.file) &&
                      TextField(json, "sha256", r.sha256) && TextField(json, "before", r.before) &&
                      TextField(json, "after", r.after) && TextField(json, "result", r.result) &&
                      TextField(json, "backup", r.backup);
  // Missing text is tolerated elsewhere, but a record needs a date that parses and a result.
  if (!fields || !DateFromIso(r.date) || r.result.empty()) return std::nullopt;
  return r;
}

// The file's text, or only its newest part when it has grown beyond the
// bound: from the first whole line there.
bool ReadNewest(const std::string& path, std::string& text, std::string& error) {
  FileOpening opening;
  const int fd = OpenRegularFile(path, opening);
  if (fd < 0) {
    // No file yet is an empty history and no failure: text stays as the caller gave it.
    if (opening.Missing()) return true;
    error = FileFaultText(opening, kLargestUpdateHistory, Language::English);
    return false;
  }
  const std::uint64_t size = opening.size;
  // A file of 5 MiB is read from offset 1 MiB on, which leaves its newest 4 MiB.
  const std::uint64_t from = size > kLargestUpdateHistory ? size - kLargestUpdateHistory : 0;
  text.resize(static_cast<std::size_t>(size - from));
  std::size_t got = 0;
  // One pread may return less than asked, so the loop goes on from where it stopped; the later
  // resize cuts off whatever was never filled.
  while (got < text.size()) {
    const ssize_t n =
        ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(from + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  if (from > 0) {
    // The start offset usually falls inside a line. What is left of that line is dropped up to its
    // newline, or it would be counted as a skipped record.
    const std::size_t first = text.find('\n');
    text.erase(0, first == std::string::npos ? text.size() : first + 1);
  }
  return true;
}

}  // namespace

// An empty path means that no state folder is known: Append then fails, while Read succeeds with
// no records.
UpdateHistory::UpdateHistory(std::string stateFolder)
    : path_(stateFolder.empty() ? std::string() : stateFolder + "/" + kHistoryName) {}

std::string UpdateHistory::BesideBackups(const std::string& backupFolder) {
  return AutoBackups::StateFolderOf(backupFolder);
}

bool UpdateHistory::Append(const UpdateRecord& record, std::string& error) const {
  if (path_.empty()) {
    error = "no home folder";
    return false;
  }
  if (!MakeOwnFolders(path_.substr(0, path_.rfind('/')), error)) return false;
  // Never through a planted link, never waiting on a FIFO.
  const int fd = ::open(path_.c_str(),
                        O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  // The check is made on the open descriptor, so it concerns the very file that will be written,
  // whatever happens to the name meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return false;
  }
  // The dump has no line breaks, and those inside strings are escaped, so one record stays one
  // line. Bytes that are not UTF-8 are replaced; by default they would throw.
  std::string line = RecordJson(record).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  // A line cut short before (a full disk, a killed program) must not swallow this one.
  char last = '\n';
  // In a file of 300 bytes this looks at byte 299. If that cannot be read, last keeps its newline
  // and nothing is put in front.
  if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
    line.insert(0, "\n");
  ssize_t n;
  // Only an interrupted write, which wrote nothing, is repeated. The rest of a short write is not
  // sent after it, as another program's line could already stand between the two parts.
  do {
    n = ::write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  const bool whole = n == static_cast<ssize_t>(line.size());
  if (!whole) error = n < 0 ? std::strerror(errno) : "written only in part";
  // A failing close is reported only after a whole write, so it never replaces the earlier reason.
  if (::close(fd) != 0 && whole) {
    error = std::strerror(errno);
    return false;
  }
  return whole;
}

bool UpdateHistory::Read(std::vector<UpdateRecord>& records, std::string& error,
                         std::size_t* skipped) const {
  records.clear();
  if (skipped) *skipped = 0;
  if (path_.empty()) return true;
  std::string text;
  if (!ReadNewest(path_, text, error)) return false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without its newline is still tried as a record.
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    if (!line.empty()) {
      if (std::optional<UpdateRecord> record = RecordOf(line))
        records.push_back(std::move(*record));
      else if (skipped)
        ++*skipped;
    }
    start = end + 1;
  }
  return true;
}

std::optional<UpdateRecord> UpdateHistory::LastOf(const std::string& adapterKey) const {
  std::vector<UpdateRecord> records;
  std::string ignored;
  if (!Read(records, ignored)) return std::nullopt;
  // Newest means last in the file, not latest by date.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (AdapterKey(it->adapter) == adapterKey) return *it;
  }
  return std::nullopt;
}

}  // namespace k58
