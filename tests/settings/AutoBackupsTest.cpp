// The automatic backups: where they go, what they are called and hold, that
// only the newest twenty of each adapter stay, that no backup replaces
// another, and what happens when they cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include "SettingsFixtures.h"
#include "settings/AdapterId.h"
#include "settings/AutoBackups.h"
#include "settings/BackupFile.h"
#include "settings/TextTable.h"
#include "support/ScopedEnv.h"

namespace k58 {
namespace {

// The fixed time, one second later at each reading (within its minute).
LocalClock Ticking(int& seconds) {
  // The counter is held by reference, so the caller's variable has to outlive every AutoBackups
  // that uses this clock.
  return [&seconds] {
    std::tm time = test::FixedLocalTime();
    // The first reading adds 0 and gives 03:04:05, the twenty-first adds 20 and gives 03:04:25.
    // The seconds are not carried into the minute, so a test can take at most 55 readings before
    // they pass 59.
    time.tm_sec += seconds++;
    return time;
  };
}

// Keeps the order of the listing, so comparing the result with a list checks the sorting as well
// as the contents.
std::vector<std::string> Names(const std::vector<BackupListing>& backups) {
  std::vector<std::string> names;
  for (const BackupListing& b : backups)
    names.push_back(std::filesystem::path(b.path).filename().string());
  return names;
}

// The mask drops the file type bits and leaves the nine permission bits. If stat fails, the zeroed
// struct makes the result 0, which matches none of the modes expected here.
mode_t Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(AutoBackups, NamesTheBackupByTimeFirmwareAndReasonAndHoldsTheImage) {
  test::TempFolder temp;
  // None of the three levels exists yet: the first Write has to make them all, and the end of the
  // test checks the mode of each one.
  const std::string folder = temp.File("state/k58ta/backups");
  const AutoBackups backups(folder, test::FixedLocalTime);
  const SettingsImage image = test::WritableImage("1.40");
  const struct {
    BackupReason reason;
    const char* name;
  } cases[] = {
      {BackupReason::Defaults, "k58ta-20250102-030405-v1.40-defaults.json"},
      {BackupReason::Update, "k58ta-20250102-030405-v1.40-update.json"},
      {BackupReason::Restore, "k58ta-20250102-030405-v1.40-restore.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path;
    std::string error;
    // The empty adapter adds no part to the name, so it ends with the reason.
    ASSERT_TRUE(backups.Write(image, c.reason, {}, path, error)) << error;
    EXPECT_EQ(path, folder + "/" + c.name);
    Backup read;
    ASSERT_EQ(ReadBackup(test::TempFolder::Read(path), SettingsImage(), read), std::nullopt);
    EXPECT_EQ(read.date, "2025-01-02T03:04:05+09:00");
    EXPECT_EQ(read.ati3, image.Ati3);
    std::size_t held = 0;
    for (const EntryDefinition& entry : SettingsImage::Entries()) {
      // Only the registers that a read-out fills for this firmware are expected in the file.
      // Counting them lets the size check below catch an entry that is missing or one too many,
      // which comparing values alone would not.
      if (!ReadOutFills(entry.reg, image.RomVersion)) continue;
      EXPECT_TRUE(read.image.SameValue(image, entry.reg)) << entry.reg;
      ++held;
    }
    EXPECT_EQ(read.present.size(), held);
    // Telephone numbers and addresses: for the owner's eyes only.
    EXPECT_EQ(Mode(path), 0600u);
  }
  for (const char* made : {"state", "state/k58ta", "state/k58ta/backups"})
    EXPECT_EQ(Mode(temp.File(made)), 0700u) << made;
}

// Fills the folder exactly to the limit, adds files that are not backups, then writes one more and
// compares the whole listing with what should be left.
TEST(AutoBackups, TheTwentyFirstRemovesTheOldestAndNothingElse) {
  test::TempFolder temp;
  const std::string folder = temp.File("backups");
  int seconds = 0;
  const AutoBackups backups(folder, Ticking(seconds));
  const SettingsImage image = test::WritableImage("1.60");
  std::vector<std::string> written;
  // Uses the readings 03:04:05 to 03:04:24, so each name differs by its second and the order of
  // writing is also the order of age.
  for (int i = 0; i < kKeptBackups; ++i) {
    std::string path, error;
    ASSERT_TRUE(backups.Write(image, BackupReason::Restore, {}, path, error)) << error;
    written.push_back(std::filesystem::path(path).filename().string());
  }
  // Files the user put there, some almost of our names, stay whatever their age.
  const std::vector<std::string> others = {"notes.txt", "k58ta-mine.json",
                                           "k58ta-20000101-000000-v1.00-other.json"};
  for (const std::string& other : others) temp.Write("backups/" + other, "{}");
  std::vector<BackupListing> listed;
  std::string error;
  ASSERT_TRUE(backups.List(listed, error)) << error;
  // The three other files are not counted: if they were, the listing would be longer than the
  // limit, and they would use up places meant for backups.
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(kKeptBackups));

  std::string path;
  ASSERT_TRUE(backups.Write(image, BackupReason::Update, {}, path, error)) << error;
  ASSERT_TRUE(backups.List(listed, error)) << error;
  // Newest first, without the first one written: rend() - 1 stops just before written[0]. That
  // leaves nineteen names, and the new one put in front makes twenty again.
  std::vector<std::string> expected(written.rbegin(), written.rend() - 1);
  // The twenty-first reading of the clock: 5 + 20 = 25 seconds. This also holds Write to one
  // reading for each backup and List to none.
  expected.insert(expected.begin(), "k58ta-20250102-030425-v1.60-update.json");
  EXPECT_EQ(Names(listed), expected);
  EXPECT_FALSE(std::filesystem::exists(folder + "/" + written.front()));
  for (const std::string& other : others)
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + other)) << other;

  EXPECT_EQ(listed.front().date, "2025-01-02 03:04:25");
  EXPECT_EQ(listed.front().firmware, "1.60");
  EXPECT_EQ(listed.front().reason, "update");
  EXPECT_EQ(listed.front().path, path);
}

// The clock stands still, so the three names would be the same but for the sequence number that
// the second and third are given.
TEST(AutoBackups, BackupsOfTheSameSecondAreKeptApartInTheirOrder) {
  test::TempFolder temp;
  const AutoBackups backups(temp.File("b"), test::FixedLocalTime);
  const SettingsImage image = test::WritableImage("1.00");
  for (int i = 0; i < 3; ++i) {
    std::string path, error;
    ASSERT_TRUE(backups.Write(image, BackupReason::Defaults, {}, path, error)) << error;
  }
  std::vector<BackupListing> listed;
  std::string error;
  ASSERT_TRUE(backups.List(listed, error));
  // The newest comes first, so the number has to be compared as a number. By plain text '-' sorts
  // before '.', and the name without a number would be taken for the newest instead of the oldest.
  EXPECT_EQ(Names(listed), (std::vector<std::string>{
                               "k58ta-20250102-030405-v1.00-defaults-3.json",
                               "k58ta-20250102-030405-v1.00-defaults-2.json",
                               "k58ta-20250102-030405-v1.00-defaults.json",
                           }));
}

// Leaves the stable name and the address empty, so that a key can come only from the device path
// or, where that is empty too, from the COM number.
AdapterId OnPath(const std::string& device, int com = 0) {
  AdapterId adapter;
  adapter.com = com;
  adapter.device = device;
  return adapter;
}

TEST(AutoBackups, TheNameCarriesAShortSafeFormOfTheAdapterAndTheFileAllOfIt) {
  AdapterId byId = OnPath("/dev/ttyUSB0", 2);
  // The key is taken from this name and not from ttyUSB0, which may belong to another cable after
  // a replug. Its hyphens become underscores, as the hyphen separates the parts of a file name.
  byId.stableName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A600-if00-port0";
  AdapterId network = OnPath("rfc2217://127.0.0.1:2217");
  network.address = network.device;
  // These two differ only in their last character, the sixty-first after "/dev/". A key simply cut
  // off before it would be the same for both.
  AdapterId longer = OnPath("/dev/" + std::string(60, 'x') + "1");
  AdapterId longer2 = OnPath("/dev/" + std::string(60, 'x') + "2");
  const struct {
    AdapterId adapter;
    std::string key;
  } cases[] = {
      {byId, "usb_FTDI_FT232R_USB_UART_A600_if00_port0"},
      {OnPath("/dev/ttyUSB1", 3), "ttyUSB1"},
      {OnPath("/dev/pts/12"), "pts_12"},
      {network, "127.0.0.1_2217"},
      {OnPath("", 4), "COM4"},
      // All digits would read as the sequence of a second backup.
      {OnPath("/dev/7"), "dev7"},
      // Nothing that steers a path or a terminal gets through.
      {OnPath("/dev/../x y\x1b[2J"), "x_y_2J"},
      {AdapterId{}, ""},
  };
  test::TempFolder temp;
  const AutoBackups backups(temp.File("b"), test::FixedLocalTime);
  const SettingsImage image = test::WritableImage("1.60");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adapter.device);
    EXPECT_EQ(AdapterKey(c.adapter), c.key);
    std::string path, error;
    ASSERT_TRUE(backups.Write(image, BackupReason::Restore, c.adapter, path, error)) << error;
    // All the cases are written in the same second, yet none gets a sequence number, because the
    // keys already keep the names apart.
    EXPECT_EQ(std::filesystem::path(path).filename().string(),
              "k58ta-20250102-030405-v1.60-restore" + (c.key.empty() ? "" : "-" + c.key) + ".json");
    Backup read;
    ASSERT_EQ(ReadBackup(test::TempFolder::Read(path), SettingsImage(), read), std::nullopt);
    // Also holds for the case without an adapter: the format does not depend on whether there is
    // one to record.
    EXPECT_EQ(read.version, 2);
    EXPECT_EQ(read.adapter.com, c.adapter.com);
    // The file holds the full path where the name holds only the short key, but in printable form,
    // so the escape character of the hostile case does not reach whoever shows it.
    EXPECT_EQ(read.adapter.device, k58::Printable(c.adapter.device));
    EXPECT_EQ(read.adapter.stableName, c.adapter.stableName);
  }
  // Cut short, two adapters still keep names of their own.
  EXPECT_EQ(AdapterKey(longer).size(), kAdapterKeyLength);
  EXPECT_NE(AdapterKey(longer), AdapterKey(longer2));
  std::vector<BackupListing> listed;
  std::string error;
  ASSERT_TRUE(backups.List(listed, error)) << error;
  std::set<std::string> keys;
  for (const BackupListing& b : listed) keys.insert(b.adapter);
  // The empty key counts as one of the eight, so a backup without an adapter is listed apart from
  // those that have one.
  EXPECT_EQ(keys.size(), std::size(cases));
}

// The limit is counted for each adapter. Were it counted over the whole folder, the files of the
// other adapters, written first, would be among the first to go.
TEST(AutoBackups, TwentyOneBackupsOfOneAdapterKeepItsNewestTwentyAndEveryOtherAdaptersFiles) {
  test::TempFolder temp;
  const std::string folder = temp.File("backups");
  int seconds = 0;
  const AutoBackups backups(folder, Ticking(seconds));
  const SettingsImage image = test::WritableImage("1.60");
  std::vector<std::string> others;
  // These take 03:04:05 to 03:04:07, so they are older than all the backups of the first adapter,
  // which start at 03:04:08.
  for (const char* device : {"/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/pts/3"}) {
    std::string path, error;
    ASSERT_TRUE(backups.Write(image, BackupReason::Restore, OnPath(device), path, error)) << error;
    others.push_back(path);
  }
  // The first format's names, without an adapter, are one adapter of their own.
  others.push_back(temp.Write("backups/k58ta-20000101-000000-v1.00-restore.json", "{}"));
  // A file another program is still writing has a hidden name.
  others.push_back(temp.Write("backups/.k58ta-new-Ab12Cd", "{"));
  const AdapterId first = OnPath("/dev/ttyUSB0", 1);
  std::vector<std::string> written;
  // One more than the limit, so exactly one file, the first of this adapter, has to go.
  for (int i = 0; i < kKeptBackups + 1; ++i) {
    std::string path, error;
    ASSERT_TRUE(backups.Write(image, BackupReason::Restore, first, path, error)) << error;
    written.push_back(path);
  }
  EXPECT_FALSE(std::filesystem::exists(written.front()));
  for (std::size_t i = 1; i < written.size(); ++i)
    EXPECT_TRUE(std::filesystem::exists(written[i])) << written[i];
  for (const std::string& other : others) EXPECT_TRUE(std::filesystem::exists(other)) << other;
}

// Programs writing at the same moment each get a file of their own: the
// final name is taken exclusively, so no backup replaces another.
TEST(AutoBackups, BackupsWrittenAtOnceInTheSameSecondNeverReplaceOneAnother) {
  test::TempFolder temp;
  const AutoBackups backups(temp.File("b"), test::FixedLocalTime);
  // Six writers with three backups each make 18 files of one adapter. This has to stay within the
  // limit of twenty, or the pruning would remove files that are read back below.
  constexpr int kWriters = 6;
  constexpr int kEach = 3;
  std::vector<SettingsImage> images;
  for (int i = 0; i < kWriters; ++i) {
    images.push_back(test::WritableImage("1.60"));
    // Gives each writer a value of its own, "03120" to "03125", so a file overwritten by another
    // writer shows by its contents even if its name looks right.
    images.back().Text("$E1") = "0312" + std::to_string(i);
  }
  // Sized before the threads start and never resized while they run. Each thread appends only to
  // its own element, so no lock is needed.
  std::vector<std::vector<std::string>> paths(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    // The index is copied because the loop changes it while the thread runs. The rest is held by
    // reference and lives until the threads are joined.
    writers.emplace_back([&, i] {
      for (int n = 0; n < kEach; ++n) {
        std::string path, error;
        EXPECT_TRUE(
            backups.Write(images[i], BackupReason::Restore, OnPath("/dev/ttyS0"), path, error))
            << error;
        paths[i].push_back(path);
      }
    });
  }
  // Has to come before the paths are read, and before the vector is destroyed, as destroying a
  // thread that is still joinable ends the program.
  for (std::thread& writer : writers) writer.join();
  std::set<std::string> distinct;
  for (int i = 0; i < kWriters; ++i) {
    for (const std::string& path : paths[i]) {
      distinct.insert(path);
      Backup read;
      ASSERT_EQ(ReadBackup(test::TempFolder::Read(path), SettingsImage(), read), std::nullopt)
          << path;
      EXPECT_EQ(read.image.Text("$E1"), images[i].Text("$E1")) << path;
    }
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kWriters * kEach));
  std::vector<BackupListing> listed;
  std::string error;
  ASSERT_TRUE(backups.List(listed, error)) << error;
  EXPECT_EQ(listed.size(), static_cast<std::size_t>(kWriters * kEach));
}

TEST(AutoBackups, AFolderThatCannotBeMadeIsReportedAndNothingIsLeft) {
  test::TempFolder temp;
  // A file where a folder should be stops root too.
  const std::string blocked = temp.Write("blocked", "");
  const SettingsImage image = test::WritableImage("1.60");
  // Three ways to fail: a folder below a plain file, the plain file itself, and no folder name at
  // all.
  for (const std::string& folder : {blocked + "/backups", blocked, std::string()}) {
    SCOPED_TRACE(folder);
    const AutoBackups backups(folder, test::FixedLocalTime);
    std::string path, error;
    EXPECT_FALSE(backups.Write(image, BackupReason::Restore, {}, path, error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(test::TempFolder::Read(blocked), "");

  std::vector<BackupListing> listed;
  std::string error;
  // A folder that does not exist yet is an empty list and not an error, as it is before the first
  // backup.
  EXPECT_TRUE(AutoBackups(temp.File("missing"), test::FixedLocalTime).List(listed, error));
  EXPECT_TRUE(listed.empty());
}

TEST(AutoBackups, ARecordedDateIsReadWithItsOffsetAndNothingElseIsTakenForOne) {
  // 2025-01-02 03:04:05 in Japan is 2025-01-01 18:04:05 UTC.
  constexpr std::time_t kUtc = 1735754645;
  // The first four name the same moment: 13:34:05 at -04:30 is 18:04:05 UTC. In the others one
  // thing is wrong, such as a space for the T, a missing or half offset, month 13 or a trailing
  // space, so the whole text has to match.
  const struct {
    const char* date;
    std::optional<std::time_t> at;
  } cases[] = {
      {"2025-01-02T03:04:05+0900", kUtc},
      {"2025-01-02T03:04:05+09:00", kUtc},
      {"2025-01-01T18:04:05Z", kUtc},
      {"2025-01-01T13:34:05-0430", kUtc},
      {"2025-01-02 03:04:05+0900", std::nullopt},
      {"2025-01-02T03:04:05", std::nullopt},
      {"2025-01-02T03:04:05+09", std::nullopt},
      {"2025-01-02T03:04:05+0900 ", std::nullopt},
      {"2025-13-02T03:04:05+0900", std::nullopt},
      {"2025-01-02T03:04:05+09x0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DateFromIso(c.date), c.at) << c.date;
}

// A clock stepped back: every earlier backup is dated after the new one,
// which by their dates is the oldest, and stays all the same.
TEST(AutoBackups, TheBackupJustWrittenIsNeverTheOneRemoved) {
  test::TempFolder temp;
  const std::string folder = temp.File("b");
  const SettingsImage image = test::WritableImage("1.60");
  int seconds = 0;
  std::vector<std::string> later;
  for (int i = 0; i < kKeptBackups; ++i) {
    // Writes twenty backups dated 2030, at 03:04:05 to 03:04:24, into the folder that the 2025
    // clock uses afterwards.
    const AutoBackups ahead(folder, [&] {
      std::tm time = test::FixedLocalTime();
      time.tm_year += 5;
      time.tm_sec += seconds++;
      return time;
    });
    std::string path, error;
    ASSERT_TRUE(ahead.Write(image, BackupReason::Restore, {}, path, error)) << error;
    later.push_back(path);
  }
  std::string path, error;
  ASSERT_TRUE(AutoBackups(folder, test::FixedLocalTime)
                  .Write(image, BackupReason::Restore, {}, path, error))
      << error;
  EXPECT_TRUE(std::filesystem::exists(path));
  // The oldest of the earlier backups goes in place of the new one, so the limit still holds.
  EXPECT_FALSE(std::filesystem::exists(later.front()));
  for (std::size_t i = 1; i < later.size(); ++i) EXPECT_TRUE(std::filesystem::exists(later[i]));
}

// A file without a date of its own is as old as its modification time says;
// without that either, it would go first.
TEST(AutoBackups, AFileWithoutARecordedDateAgesByItsModificationTime) {
  test::TempFolder temp;
  const std::string folder = temp.File("b");
  int seconds = 0;
  const AutoBackups backups(folder, Ticking(seconds));
  const SettingsImage image = test::WritableImage("1.60");
  std::vector<std::string> written;
  // Stops at nineteen. The undated file makes twenty, so the Write below is the one that goes over
  // the limit.
  for (int i = 0; i + 1 < kKeptBackups; ++i) {
    std::string path, error;
    ASSERT_TRUE(backups.Write(image, BackupReason::Restore, {}, path, error)) << error;
    written.push_back(path);
  }
  // Named as the oldest, but changed after every other file was written.
  const std::string undated = temp.Write("b/k58ta-20000101-000000-v1.60-restore.json", "{}");
  // One hour after the first of the others. The offset is the one the fixed clock's backups
  // record, so the order does not depend on the time zone of the machine running the test.
  const std::time_t recent = *DateFromIso("2025-01-02T04:04:05+0900");
  const timespec times[2] = {{recent, 0}, {recent, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, undated.c_str(), times, 0), 0);
  std::string path, error;
  ASSERT_TRUE(backups.Write(image, BackupReason::Restore, {}, path, error)) << error;
  EXPECT_TRUE(std::filesystem::exists(undated));
  EXPECT_FALSE(std::filesystem::exists(written[0]));
  EXPECT_TRUE(std::filesystem::exists(written[1]));
}

// Left by a program killed while writing: gone at the next backup once an
// hour old; a younger one may be another program's, being written.
TEST(AutoBackups, HiddenLeftoversOlderThanAnHourGoAtTheNextBackup) {
  test::TempFolder temp;
  const std::string folder = temp.File("b");
  // Made here because the leftovers have to lie in the folder before the first Write, which would
  // otherwise create it.
  std::filesystem::create_directories(folder);
  // File times come from the real clock, so the ages are set from it too. Against the fixed 2025
  // time the old leftovers would seem to lie in the future.
  const std::time_t now = std::time(nullptr);
  // Both the name and the age count: 3601 seconds is just past the hour, while the last two stay
  // at two hours old because one lacks the prefix and the other the leading dot.
  const struct {
    const char* name;
    std::time_t age;
    bool stays;
  } cases[] = {
      {".k58ta-new-aB3dE9", 2 * 3600, false},  {".k58ta-new-Zz0000", 3601, false},
      {".k58ta-new-x1y2z3", 60, true},         {".hidden-of-mine", 2 * 3600, true},
      {"k58ta-new-notes.txt", 2 * 3600, true},
  };
  for (const auto& c : cases) {
    const std::string path = temp.Write(std::string("b/") + c.name, "{");
    // Set after the file is written, since writing would bring the modification time back to now.
    const timespec times[2] = {{now - c.age, 0}, {now - c.age, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  std::string path, error;
  ASSERT_TRUE(AutoBackups(folder, test::FixedLocalTime)
                  .Write(test::WritableImage("1.60"), BackupReason::Update, {}, path, error))
      << error;
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(folder + "/" + c.name), c.stays) << c.name;
}

TEST(AutoBackups, TheFolderIsUnderXdgStateHomeOrElseTheHomeFolder) {
  // A null state stands for an unset variable and is kept apart from the empty one, though both
  // fall back to the home folder.
  const struct {
    const char* state;
    const char* home;
    std::string folder;
  } cases[] = {
      {"/var/state", "/home/u", "/var/state/k58ta/backups"},
      {nullptr, "/home/u", "/home/u/.local/state/k58ta/backups"},
      {"", "/home/u", "/home/u/.local/state/k58ta/backups"},
      // A relative XDG_STATE_HOME is not valid and is ignored.
      {"state", "/home/u", "/home/u/.local/state/k58ta/backups"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state ? c.state : "(unset)");
    ScopedEnv state("XDG_STATE_HOME", c.state);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(AutoBackups::DefaultFolder(), c.folder);
  }
}

// The histories and the update records go where the backups folder is.
TEST(AutoBackups, TheStateFolderIsTheBackupFoldersParent) {
  // Trailing slashes are dropped before the last part is, or "backups//" would give the backups
  // folder itself. The root is its own parent, a single relative name gives ".", and an empty path
  // stays empty instead of turning into the current folder.
  const struct {
    const char* backups;
    const char* state;
  } cases[] = {
      {"/home/u/.local/state/k58ta/backups", "/home/u/.local/state/k58ta"},
      {"/home/u/.local/state/k58ta/backups//", "/home/u/.local/state/k58ta"},
      {"/backups", "/"},
      {"/", "/"},
      {"backups/", "."},
      {"state/backups", "state"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AutoBackups::StateFolderOf(c.backups), c.state) << c.backups;
}

}  // namespace
}  // namespace k58
