/*
 * Remembers in a small text file which speed each device answered at, and puts the speeds of a
 * search in order. Reading and keeping share ReadEntries, so a line that does not parse is gone
 * from the file after the next successful write. The device text is the key, and the place in the
 * file is the age: the first line is the newest.
 */
#include "cli/LastSpeeds.h"

#include <algorithm>
#include <sstream>

#include "settings/FileIo.h"
#include "startup/IdentifyAdapter.h"
#include "startup/StateFolder.h"

namespace k58::cli {
namespace {

// One line per device, "SPEED DEVICE", the newest first.
constexpr std::size_t kLargestFile = 64 * 1024;
constexpr std::size_t kDevicesKept = 64;

struct Entry {
  int speed = 0;
  std::string device;
};

// The entries that make sense; anything else in the file is passed over.
std::vector<Entry> ReadEntries(const std::string& file) {
  std::vector<Entry> entries;
  std::string text;
  std::string error;
  if (file.empty() || !ReadFileText(file, kLargestFile, text, error)) return entries;
  std::istringstream lines(text);
  // Only entries that pass the checks count towards the limit, so bad lines use up no place.
  for (std::string line; std::getline(lines, line) && entries.size() < kDevicesKept;) {
    // Cut at the first blank only, so the device text may hold blanks itself.
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos || blank + 1 == line.size()) continue;
    const std::string speed = line.substr(0, blank);
    // Compared as text: "09600" or "9600x" matches nothing, and no oversized number has to be
    // converted.
    const auto known = std::find_if(std::begin(kSearchSpeeds), std::end(kSearchSpeeds),
                                    [&](int s) { return speed == std::to_string(s); });
    if (known == std::end(kSearchSpeeds)) continue;
    entries.push_back({*known, line.substr(blank + 1)});
  }
  return entries;
}

std::string FolderOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

}  // namespace

std::string LastSpeedsFile() {
  const std::string folder = MenuStateFolder();
  return folder.empty() ? std::string() : folder + "/line-speeds";
}

std::string SpeedKey(const AdapterId& adapter) {
  if (!adapter.stableName.empty()) return adapter.stableName;
  if (!adapter.address.empty()) return adapter.address;
  return adapter.device;
}

std::optional<int> LastSpeed(const std::string& file, const std::string& device) {
  for (const Entry& entry : ReadEntries(file)) {
    if (entry.device == device) return entry.speed;
  }
  return std::nullopt;
}

bool KeepLastSpeed(const std::string& file, const std::string& device, int speed) {
  // A newline in the name would make two lines of one entry at the next read.
  if (file.empty() || device.empty() || device.find('\n') != std::string::npos) return false;
  std::vector<Entry> entries = ReadEntries(file);
  // The old entry goes before the new one comes in front, so a device has one line. With 64 other
  // devices kept, the insert makes 65 and the resize drops the oldest.
  std::erase_if(entries, [&](const Entry& entry) { return entry.device == device; });
  entries.insert(entries.begin(), {speed, device});
  if (entries.size() > kDevicesKept) entries.resize(kDevicesKept);
  std::string text;
  for (const Entry& entry : entries) text += std::to_string(entry.speed) + " " + entry.device + "\n";
  // Two calls at the same moment on two devices: the later file wins, and
  // the other device only searches once more.
  std::string error;
  NewFile written;
  return MakeStateFolder(FolderOf(file)) && written.Create(file, error) &&
         written.Commit(text, error);
}

std::vector<int> SpeedsToTry(std::optional<int> named, std::optional<int> last,
                             std::span<const int> all) {
  if (named) return {*named};
  std::vector<int> speeds;
  // A kept speed that `all` does not hold is passed over. With 9600, 19200, 38400 and a last speed
  // of 19200 the order is 19200, 9600, 38400.
  if (last && std::find(all.begin(), all.end(), *last) != all.end()) speeds.push_back(*last);
  for (const int speed : all) {
    if (!last || speed != *last) speeds.push_back(speed);
  }
  return speeds;
}

}  // namespace k58::cli
