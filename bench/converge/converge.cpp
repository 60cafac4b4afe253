// What it costs to bring an adapter to a settings file with k58ta apply,
// against simulated adapters over ptys at 230400 bit/s: a run that finds
// nothing to change, and for each settings dialog a run that changes one
// entry of it. Each is shown next to its floor: the 50 ms pause before every
// line plus the line time of every byte both ways (10 bits a byte), for the
// identification and one read-out, and for a change also that dialog's lines
// and AT$S. The goal: a one-dialog run costs at most 1.3 times the run with
// nothing to change.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CountingDevice.h"
#include "cli/Cli.h"
#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"
#include "settings/BackupFile.h"
#include "settings/FileIo.h"
#include "settings/Restore.h"
#include "settings/SettingsCatalog.h"
#include "settings/SettingsGroups.h"
#include "sim/SimServer.h"
#include "sim/SimulatedAdapter.h"

namespace {

constexpr int kBaud = 230400;
constexpr int kQuietRuns = 3;
constexpr double kGoal = 1.3;

struct Measured {
  bool ok = false;
  double wallMs = 0;
  std::size_t lines = 0;  // the adapter heard
  std::size_t bytes = 0;  // both ways
};

Measured RunK58ta(k58::sim::SimServer& adapter, const std::vector<std::string>& command,
                  const std::string& backups) {
  k58::TermiosDevice termios;
  k58::bench::CountingDevice device(termios);
  k58::SystemClock clock;
  std::ostringstream out;
  std::ostringstream err;
  k58::cli::CliSystem system{device, clock, out, err};
  system.comPortFile = "/nonexistent/COMPORT.DAT";
  system.backupFolder = backups;
  std::vector<std::string> args = {"--device", adapter.SlavePath()};
  args.insert(args.end(), command.begin(), command.end());
  adapter.ClearTranscript();
  const auto start = std::chrono::steady_clock::now();
  const int code = k58::cli::RunCli(args, system);
  const auto stop = std::chrono::steady_clock::now();
  if (code != 0) std::fprintf(stderr, "k58ta failed (%d): %s", code, err.str().c_str());
  return {code == 0, std::chrono::duration<double, std::milli>(stop - start).count(),
          adapter.Transcript().size(), device.sent + device.received};
}

double FloorMs(std::size_t lines, std::size_t bytes) {
  return lines * 50.0 + bytes * 10.0 * 1000.0 / kBaud;
}

// A number the field takes: up to ten digits.
std::string Digits(const k58::EntryPlace::Field& field) {
  std::string digits = "0312345678";
  if (field.maxLength > 0 && field.maxLength < 10)
    digits.resize(static_cast<std::size_t>(field.maxLength));
  return digits;
}

// An entry the dialog writes, set unlike the factory's to a value the dialog
// can show; false when the dialog has none to try.
bool ChangeOneEntry(k58::sim::SimServer& adapter, const k58::SettingsGroup& group,
                    std::string& reg) {
  bool changed = false;
  adapter.WithAdapter([&](k58::sim::SimulatedAdapter& a) {
    for (const k58::EntryPlace& place : k58::EntryPlaces()) {
      const std::optional<std::string> factory = a.Value(place.reg);
      if (place.group != &group || !factory) continue;
      std::string value;
      if (place.kind == k58::EntryKind::Text) {
        value = Digits(place.field);
      } else if (place.kind == k58::EntryKind::Address) {
        value = Digits(place.field) + "/" + Digits(place.subField);
      } else {
        for (int v : place.values) {
          if (std::to_string(v) != *factory) value = std::to_string(v);
        }
      }
      if (!value.empty() && value != *factory && a.SetValue(place.reg, value)) {
        reg = std::string(place.reg);
        changed = true;
        return;
      }
    }
  });
  return changed;
}

}  // namespace

int main() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("k58-bench-converge-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "factory.json").string();
  const std::string backups = (folder / "backups").string();
  k58::sim::SimConfig config;
  config.baud = kBaud;
  bool allOk = true;
  {
    k58::sim::SimServer source(config);
    if (!source.Start() || !RunK58ta(source, {"backup", file}, backups).ok) {
      std::fprintf(stderr, "no simulated adapter to take the file from\n");
      return 2;
    }
  }

  k58::Backup factory;
  std::string text;
  std::string error;
  if (!k58::ReadFileText(file, k58::kLargestBackup, text, error) ||
      k58::ReadBackup(text, k58::SettingsImage(), factory)) {
    std::fprintf(stderr, "the factory file does not read back\n");
    return 2;
  }
  factory.image.RomVersion = 1.60f;

  std::printf("k58ta apply at %d bit/s, firmware 1.60, file: factory settings\n", kBaud);
  std::printf("%-36s %6s %6s %10s %10s %8s %9s\n", "run", "lines", "bytes", "wall [ms]",
              "floor [ms]", "/floor", "/nothing");
  std::vector<double> quiet;
  std::size_t readOutLines = 0;
  for (int run = 0; run < kQuietRuns; ++run) {
    k58::sim::SimServer adapter(config);
    if (!adapter.Start()) return 2;
    const Measured m = RunK58ta(adapter, {"apply", file}, backups);
    allOk = allOk && m.ok;
    readOutLines = m.lines;
    quiet.push_back(m.wallMs);
    const double floor = FloorMs(m.lines, m.bytes);
    std::printf("%-36s %6zu %6zu %10.1f %10.1f %8.3f %9s\n", "nothing to change", m.lines, m.bytes,
                m.wallMs, floor, m.wallMs / floor, "");
  }
  std::sort(quiet.begin(), quiet.end());
  const double nothing = quiet[quiet.size() / 2];

  double worst = 0;
  for (const k58::SettingsGroup& group : k58::SettingsGroups()) {
    k58::sim::SimServer adapter(config);
    std::string reg;
    if (!adapter.Start() || !ChangeOneEntry(adapter, group, reg)) continue;
    const Measured m = RunK58ta(adapter, {"apply", file}, backups);
    allOk = allOk && m.ok;
    // The floor's lines: the read-out, the dialog's rows as written, AT$S.
    const int rows = k58::RestoreCommandCount(
        factory.image, factory.image, [&](const k58::SettingsGroup& g) { return &g == &group; });
    const std::size_t floorLines = readOutLines + static_cast<std::size_t>(rows) + 1;
    const double floor = FloorMs(floorLines, m.bytes);
    const double ratio = m.wallMs / nothing;
    worst = std::max(worst, ratio);
    const std::string name = k58::DialogCaption(group) + " (" + reg + ")";
    std::printf("%-36s %6zu %6zu %10.1f %10.1f %8.3f %9.3f%s\n", name.c_str(), m.lines, m.bytes,
                m.wallMs, floor, m.wallMs / floor, ratio,
                m.lines == floorLines ? "" : "  (more lines than the floor)");
  }
  std::printf(
      "nothing to change (median of %d): %.1f ms; worst one-dialog run: %.3f times it "
      "(goal: at most %.1f)\n",
      kQuietRuns, nothing, worst, kGoal);
  std::filesystem::remove_all(folder);
  return allOk && worst <= kGoal ? 0 : 1;
}
