// The history at the size ten years bring: a reading of the charges every day
// (cleared at each month's end) and 100,000 log records. Wall time of
// `k58ta history` and of `history --log` over it, of adding one run's readings
// (each opens the file afresh, as a k58ta run does), and the database's size
// against their goals: 100 ms, 5 ms, 20 MB.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "history/HistoryFiles.h"
#include "platform/SystemClock.h"
#include "platform/TermiosDevice.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The date is the local one, so it follows the machine's time zone, as the month-end test in main
// does.
std::string Date(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  return k58::IsoDate(local);
}

// Takes a copy, so sorting leaves the caller's order alone. With an even count it picks the upper
// of the two middle values: of 10 times the sixth smallest, of 200 the 101st. The list must not be
// empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A file that cannot be examined counts as 0 bytes, so an absent journal adds nothing to the sum.
long long SizeOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : 0;
}

// The scratch folder goes with everything in it, however the run ends.
struct ScratchFolder {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

}  // namespace

int main(int argc, char** argv) {
  const int years = argc > 1 ? std::atoi(argv[1]) : 10;
  // mkdtemp overwrites the six X's in place, so the string must be writable, and it holds the real
  // folder name only after the call.
  std::string pattern = (std::filesystem::temp_directory_path() / "k58-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror(pattern.c_str());
    return 1;
  }
  // Declared ahead of the keeper and the device so that it is destroyed after them. Early returns
  // from main clean up through it too.
  const ScratchFolder scratch{pattern};
  const std::string& dir = scratch.path;
  const std::string backups = dir + "/k58ta/backups";
  const k58::history::Keeper keeper(k58::history::HistoryFolderBesideBackups(backups),
                                    k58::LocalNow, k58::Language::English);
  const k58::AdapterId adapter{1, "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_A600-if00", ""};

  // Ten years of daily readings, a clear after the last of each month.
  const std::time_t start = 1577836800;  // 2020-01-01
  // Leap days are not counted: ten years give 3650 readings, the last on 28 December 2029 in UTC.
  const int days = 365 * years;
  std::vector<k58::history::ChargeReading> charges;
  long long tel1 = 0;
  for (int day = 0; day < days; ++day) {
    // At 09:00 UTC the local date equals the UTC date in zones from -9 to +14 hours.
    const std::time_t at = start + static_cast<std::time_t>(day) * 86400 + 9 * 3600;
    std::tm local{};
    localtime_r(&at, &local);
    std::tm tomorrow{};
    const std::time_t next = at + 86400;
    localtime_r(&next, &tomorrow);
    // Adds 40 to 100 units a day in a weekly cycle, 490 a week. January 2020, in a zone where it
    // starts at day 0, reaches 4 * 490 + 40 + 50 + 60 = 2110, stored as 703, 2110 and 1055.
    tel1 += 40 + day % 7 * 10;
    const bool monthEnd = tomorrow.tm_mon != local.tm_mon;
    charges.push_back({Date(at), {"40", "10", "30"},
                       {std::to_string(tel1 / 3), std::to_string(tel1), std::to_string(tel1 / 2)},
                       monthEnd ? k58::history::kAllPortsCleared : 0u});
    // Reset only after the reading is stored, so the month's last reading carries the full sums
    // together with the cleared flag.
    if (monthEnd) tel1 = 0;
  }
  constexpr int kRecords = 100000;
  std::vector<k58::history::LogReading> logs;
  for (int i = 0; i < kRecords; ++i) {
    // Every 20 records share one reading, which makes 5000 readings 60,000 s apart, about nine and
    // a half years whatever the argument says. Record 0 opens the first, so logs.back() below is
    // always valid.
    if (i % 20 == 0)
      logs.push_back({Date(start + static_cast<std::time_t>(i) * 3000), {}, false});
    char record[80];
    // The running number and the dialled number make each record distinct; record 20 reads "00020
    // 09/21 20:20:20 TEL1 OUT 0300000020". Its own date does not follow the reading's.
    std::snprintf(record, sizeof record, "%05d %02d/%02d %02d:%02d:%02d TEL%d OUT 03%08d",
                  i % 100000, i % 12 + 1, i % 28 + 1, i % 24, i % 60, i % 59, i % 2 + 1, i);
    logs.back().records.emplace_back(record);
  }
  const Clock::time_point filling = Clock::now();
  const k58::history::Kept filled = keeper.Keep(adapter, charges, logs);
  if (!filled.kept) {
    for (const std::string& note : filled.notes) std::fprintf(stderr, "%s\n", note.c_str());
    return 1;
  }
  std::printf("filled: %zu readings, %d log records in %.0f ms\n", charges.size(), kRecords,
              Milliseconds(Clock::now() - filling));

  // One run's readings: a clear's two, and the log it read.
  std::vector<double> adding;
  // Each pass is dated one day further on, past the filled charge readings, and brings one new
  // record and one that is the same in all 200 passes.
  for (int i = 0; i < 200; ++i) {
    const std::time_t at = start + static_cast<std::time_t>(days + i) * 86400;
    const Clock::time_point begun = Clock::now();
    const k58::history::Kept kept = keeper.Keep(
        adapter, {{Date(at), {"40", "10", "30"}, {"10", "20", "30"}, 0}},
        {{Date(at), {"new " + std::to_string(i), "00001 01/02 01:01:01 TEL2 OUT 0300000001"}, false}});
    adding.push_back(Milliseconds(Clock::now() - begun));
    if (!kept.kept) return 1;
  }

  k58::TermiosDevice device;
  k58::SystemClock clock;
  // Runs the command inside this process, so process start is not in the time. Fresh streams for
  // each call make the byte count that of this run alone.
  const auto run = [&](const std::vector<std::string>& args, std::size_t& bytes) {
    std::ostringstream out;
    std::ostringstream err;
    k58::cli::CliSystem system{device, clock, out, err};
    // The same path the keeper's folder was derived from, so the command reads the history filled
    // above.
    system.backupFolder = backups;
    const Clock::time_point begun = Clock::now();
    const int code = k58::cli::RunCli(args, system);
    const double ms = Milliseconds(Clock::now() - begun);
    bytes = out.str().size();
    if (code != 0) std::fprintf(stderr, "%s", err.str().c_str());
    return ms;
  };
  std::vector<double> months;
  std::vector<double> records;
  std::size_t monthBytes = 0;
  std::size_t recordBytes = 0;
  for (int i = 0; i < 10; ++i) {
    months.push_back(run({"history", "--json"}, monthBytes));
    records.push_back(run({"history", "--log", "--json"}, recordBytes));
  }
  // Committed data can still sit in the write-ahead journal, so the journal counts towards the
  // size. The journal figure printed beside it is a part of this sum, not an addition to it.
  const long long size = SizeOf(filled.path) + SizeOf(filled.path + "-wal");
  const long long wal = SizeOf(filled.path + "-wal");

  std::printf("k58ta history --json:        median %.1f ms (goal 100 ms), %zu bytes\n",
              Median(months), monthBytes);
  std::printf("k58ta history --log --json:  median %.1f ms, %zu bytes\n", Median(records),
              recordBytes);
  std::printf("adding one run's readings:   median %.2f ms, worst %.2f ms (goal 5 ms)\n",
              Median(adding), *std::max_element(adding.begin(), adding.end()));
  std::printf("database:                    %.1f MB with its journal of %.1f MB (goal 20 MB)\n",
              static_cast<double>(size) / 1e6, static_cast<double>(wal) / 1e6);
  // The goals are only printed for comparison; the exit status does not depend on them.
  return 0;
}
