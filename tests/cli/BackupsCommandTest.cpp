// k58ta backups: the automatic backups listed newest first, without a line to
// the adapter.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "CliFixtures.h"
#include "settings/AutoBackups.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

// Runs the backups command over a temporary folder and checks its table, its JSON and its exit
// codes. Files get there in two ways: Keep writes real backups through AutoBackups with a fixed
// clock, and folder.Write places handmade ones that lack a date or an adapter. LocalZone sets the
// time zone where the table's local times matter. Run reads the backups path at each call, so a
// test can point it elsewhere between runs.
class BackupsCommand : public ::testing::Test {
 protected:
  test::CliResult Run(cli::Language language = cli::Language::English) {
    return test::RunK58ta({"backups"}, device, clock, language, false, "", backups);
  }
  // Only the seconds vary between backups: second 7 gives the stamp 20250102-030407 in the file
  // name. With the default adapter the name ends after the reason. A failed ASSERT here leaves
  // Keep but not the test that called it.
  void Keep(const char* version, BackupReason reason, int second, const AdapterId& adapter = {}) {
    const AutoBackups kept(backups, [second] {
      std::tm time = test::FixedLocalTime();
      time.tm_sec = second;
      return time;
    });
    std::string path, error;
    ASSERT_TRUE(kept.Write(test::WritableImage(version), reason, adapter, path, error)) << error;
  }

  VirtualClock clock;
  // Built from clock, as backups is from folder, so each must stay declared after the member it
  // uses.
  ScriptedDevice device{clock};
  test::TempFolder folder;
  std::string backups = folder.File("backups");
};

// The machine's time zone for one test, as TZ names it.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    // Copied into a string because setenv may invalidate the pointer getenv returned. An unset TZ
    // leaves before_ empty, which is not the same as a TZ set to an empty string.
    if (const char* was = std::getenv("TZ")) before_ = was;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // Puts TZ back, or removes it if it was unset, so that later tests in the process do not inherit
  // the zone. The C library takes up the change through tzset.
  ~LocalZone() {
    if (before_)
      ::setenv("TZ", before_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> before_;
};

TEST_F(BackupsCommand, ListsDateFirmwareReasonAdapterAndFileNewestFirst) {
  AdapterId usb;
  usb.com = 1;
  usb.device = "/dev/ttyUSB0";
  // Written in the order 7, 9, 8, so that neither the order of writing nor its reverse passes for
  // newest first.
  Keep("1.00", BackupReason::Update, 7);
  Keep("1.60", BackupReason::Defaults, 9, usb);
  Keep("1.60", BackupReason::Restore, 8, usb);
  // A file not named like a backup must stay out of the list.
  folder.Write("backups/notes.txt", "mine");

  // POSIX counts offsets westward, so JST-9 means nine hours ahead of UTC. This is the zone the
  // kept files record, which is why the dates shown agree with the stamps in the names.
  const LocalZone japan("JST-9");
  const test::CliResult english = Run();
  ASSERT_EQ(english.code, cli::kExitOk) << english.err;
  // The part the three paths share, up to the minute; each row adds its seconds and the rest of
  // the name.
  const std::string file = backups + "/k58ta-20250102-0304";
  EXPECT_EQ(english.out,
            "date                 firmware  taken before        adapter  file\n"
            "2025-01-02 03:04:09  1.60      restoring defaults  ttyUSB0  " +
                file + "09-v1.60-defaults-ttyUSB0.json\n" +
                "2025-01-02 03:04:08  1.60      restore             ttyUSB0  " + file +
                "08-v1.60-restore-ttyUSB0.json\n" +
                "2025-01-02 03:04:07  1.00      firmware update     —        " + file +
                "07-v1.00-update.json\n");
  EXPECT_EQ(english.err, "");
  // Listing works on the folder alone: the port is not opened and no line is sent.
  EXPECT_TRUE(device.OpenedPath().empty());
  EXPECT_TRUE(device.Lines().empty());

  const test::CliResult japanese = Run(cli::Language::Japanese);
  EXPECT_TRUE(japanese.out.starts_with("日時")) << japanese.out;
  EXPECT_NE(japanese.out.find("  初期値に戻す前  "), std::string::npos) << japanese.out;
  EXPECT_NE(japanese.out.find("  バージョンアップ前  "), std::string::npos) << japanese.out;
}

// Each date is the instant the file records, in this machine's zone; the
// name's stamp is the writer's local time. A file that records no date shows
// its modification time, marked.
TEST_F(BackupsCommand, ShowsTheRecordedInstantInTheLocalZoneAndMarksFilesWithoutOne) {
  Keep("1.60", BackupReason::Restore, 8);  // 03:04:08 in Japan, 18:04:08 UTC the day before
  // 19:00 UTC is later than the kept file's 18:04:08 UTC, although its name has the earlier stamp.
  // Sorting by name would swap the two.
  folder.Write("backups/k58ta-20250101-190000-v1.60-update.json",
               "{\"format\": \"k58ta-settings\", \"date\": \"2025-01-01T19:00:00Z\"}");
  const std::string undated = folder.Write("backups/k58ta-20250101-000000-v1.60-defaults.json",
                                           "{\"format\": \"k58ta-settings\"}");
  // Three hours off the 000000 in the name, so the row shows which of the two times was used.
  const utimbuf stamp{1735700400, 1735700400};  // 2025-01-01T03:00:00Z
  ASSERT_EQ(::utime(undated.c_str(), &stamp), 0);

  const struct {
    const char* zone;
    std::vector<std::string> dates;  // newest first
  } cases[] = {
      {"UTC0", {"2025-01-01 19:00:00", "2025-01-01 18:04:08", "2025-01-01 03:00:00 *"}},
      {"JST-9", {"2025-01-02 04:00:00", "2025-01-02 03:04:08", "2025-01-01 12:00:00 *"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    // Lives for one pass of the loop, so each zone is undone before the next is set.
    const LocalZone zone(c.zone);
    const test::CliResult listed = Run();
    ASSERT_EQ(listed.code, cli::kExitOk) << listed.err;
    std::istringstream lines(listed.out);
    std::string line;
    std::getline(lines, line);  // the heading
    for (const std::string& date : c.dates) {
      ASSERT_TRUE(std::getline(lines, line));
      // The space after the date makes sure nothing else follows it, such as a * on a row whose
      // file records its date.
      EXPECT_TRUE(line.starts_with(date + " ")) << line;
    }
    // The note comes straight after the third row, which also shows that no further file was
    // listed.
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "* the file records no date: the time shown is its modification time");
  }

  const test::CliResult json = test::RunK58ta({"backups", "--json"}, device, clock,
                                              cli::Language::English, false, "", backups);
  const nlohmann::json listed = nlohmann::json::parse(json.out)["backups"];
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["dateRecorded"], true);
  EXPECT_EQ(listed[2]["dateRecorded"], false);
}

// The adapter a file records is the object every document gives; null for a
// file that records none.
TEST_F(BackupsCommand, GivesTheAdapterEachFileRecords) {
  AdapterId usb;
  usb.com = 2;
  usb.device = "/dev/ttyUSB1";
  Keep("1.60", BackupReason::Restore, 8, usb);
  // Has a format and a version but no adapter, so its entry must say null.
  folder.Write("backups/k58ta-20250101-190000-v1.60-update.json",
               "{\"format\": \"k58ta-settings\", \"version\": 1}");
  const test::CliResult json = test::RunK58ta({"backups", "--json"}, device, clock,
                                              cli::Language::English, false, "", backups);
  ASSERT_EQ(json.code, cli::kExitOk) << json.err;
  const nlohmann::json listed = nlohmann::json::parse(json.out)["backups"];
  ASSERT_EQ(listed.size(), 2u);
  for (const auto& backup : listed) {
    SCOPED_TRACE(backup.dump());
    EXPECT_FALSE(backup.contains("adapterKey"));
    // Picks the entry by its reason, so the check does not depend on the order of the list. Only
    // com and device were set, and the two fields left empty come out as null.
    if (backup["reason"] == "restore")
      EXPECT_EQ(backup["adapter"], nlohmann::json::parse(R"({"com": 2, "device": "/dev/ttyUSB1",
          "stableName": null, "address": null})"));
    else
      EXPECT_TRUE(backup["adapter"].is_null());
  }
}

// For scripts every date is ISO 8601 with its offset: the one the file
// records ("+0900" written the extended way), else the file's time in UTC;
// never the name's stamp, which does not say its zone.
TEST_F(BackupsCommand, GivesScriptsEachDateWithItsOffset) {
  Keep("1.60", BackupReason::Restore, 8);
  const std::string recorded = "backups/k58ta-20250102-030409-v1.60-update.json";
  folder.Write(recorded, "{\"format\": \"k58ta-settings\", \"date\": \"2025-01-01T18:04:09Z\"}");
  // By its name this would be the oldest of the three, but its modification time of 03:00 UTC on
  // the 2nd makes it the newest.
  const std::string undated = folder.Write("backups/k58ta-20250102-030407-v1.60-defaults.json",
                                           "{\"format\": \"k58ta-settings\"}");
  const utimbuf stamp{1735786800, 1735786800};  // 2025-01-02T03:00:00Z
  ASSERT_EQ(::utime(undated.c_str(), &stamp), 0);

  const test::CliResult json = test::RunK58ta({"backups", "--json"}, device, clock,
                                              cli::Language::English, false, "", backups);
  ASSERT_EQ(json.code, cli::kExitOk) << json.err;
  const nlohmann::json listed = nlohmann::json::parse(json.out)["backups"];
  ASSERT_EQ(listed.size(), 3u) << listed;
  std::vector<std::string> dates;
  // The kept file's 03:04:08+09:00 is 18:04:08 UTC the day before, one second older than the
  // recorded 18:04:09Z, so it comes last. Compared as text it would come first.
  for (const auto& backup : listed) dates.push_back(backup["date"]);
  // Newest first by the absolute time.
  EXPECT_EQ(dates, (std::vector<std::string>{"2025-01-02T03:00:00Z", "2025-01-01T18:04:09Z",
                                             "2025-01-02T03:04:08+09:00"}));
}

TEST_F(BackupsCommand, SaysSoWhenThereAreNoneAndFailsOnAFolderItCannotRead) {
  // Nothing has been written yet, so the folder may not even exist; that counts as having no
  // backups and not as an error.
  const test::CliResult none = Run();
  EXPECT_EQ(none.code, cli::kExitOk);
  EXPECT_EQ(none.out, "no automatic backups in " + backups + "\n");

  // From here the path names a plain file, which cannot be listed as a folder. The reason after
  // the last colon is left unchecked.
  backups = folder.Write("file", "");
  const test::CliResult unreadable = Run();
  EXPECT_EQ(unreadable.code, cli::kExitFileError);
  EXPECT_TRUE(unreadable.err.starts_with("k58ta: cannot read " + backups + ": ")) << unreadable.err;
}

}  // namespace
}  // namespace k58
