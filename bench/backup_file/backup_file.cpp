// CPU time to judge a settings file of the largest size taken (1 MiB) in the
// shapes that cost the reader most: one object of as many keys as fit, many
// objects each just within the bound on fields, deep nesting, long strings,
// and a file as k58ta writes it for comparison. Each must be judged in well under a second.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "settings/BackupFile.h"
#include "settings/SettingsCatalog.h"

namespace {

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// An object of keys "0", "1", ... in hex until the text would pass `room`.
std::string ManyKeys(std::size_t room, std::size_t most = SIZE_MAX) {
  std::string text = "{";
  char key[32];
  for (std::size_t i = 0; i < most; ++i) {
    const int length = std::snprintf(key, sizeof key, "%s\"%zx\":0", i == 0 ? "" : ",", i);
    if (text.size() + static_cast<std::size_t>(length) + 1 > room) break;
    text += key;
  }
  return text + "}";
}

std::string Fill(const std::function<std::string(std::size_t)>& part, std::size_t room) {
  std::string text = "[";
  for (;;) {
    const std::string next = part(room - text.size());
    if (text.size() + next.size() + 2 > room) break;
    text += (text.size() > 1 ? "," : "") + next;
  }
  return text + "]";
}

}  // namespace

int main() {
  constexpr std::size_t kRoom = k58::kLargestBackup;
  k58::SettingsImage image;
  image.RomVersion = 1.60f;
  // Each integer entry at a value its dialog can show, so the file is sound.
  for (const k58::EntryPlace& place : k58::EntryPlaces()) {
    if (!place.values.empty() && image.KindOf(place.reg) != k58::EntryKind::Text &&
        image.KindOf(place.reg) != k58::EntryKind::Address)
      image.Int(place.reg) = static_cast<std::int16_t>(*place.values.begin());
  }
  const std::string sound = k58::BackupText(image, "2025-03-01T14:05:09+0900");
  const struct {
    const char* shape;
    std::string text;
  } cases[] = {
      {"a file as k58ta writes it", sound},
      {"one object, every key that fits", ManyKeys(kRoom)},
      {"entries of every key that fits",
       "{\"format\":\"k58ta-settings\",\"version\":2,\"entries\":" + ManyKeys(kRoom - 64) + "}"},
      {"objects of 1024 keys each",
       Fill([](std::size_t) { return ManyKeys(SIZE_MAX, 1024); }, kRoom)},
      {"nesting", std::string(kRoom / 2, '[') + std::string(kRoom / 2, ']')},
      {"one long string", "\"" + std::string(kRoom - 2, 'a') + "\""},
  };
  std::printf("%-36s %9s %10s  %s\n", "shape", "bytes", "cpu ms", "verdict");
  for (const auto& c : cases) {
    k58::Backup backup;
    const double start = CpuSeconds();
    const std::optional<k58::FileFault> fault = k58::ReadBackup(c.text, image, backup);
    const double spent = CpuSeconds() - start;
    std::printf(
        "%-36s %9zu %10.1f  %s\n", c.shape, c.text.size(), spent * 1000,
        fault ? (k58::FaultText(k58::Language::English, *fault) + " at " + fault->place).c_str()
              : "sound");
  }
  return 0;
}
