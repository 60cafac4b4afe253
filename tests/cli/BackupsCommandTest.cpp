// k58ta backups: the automatic backups listed newest first, without a line to
// the adapter.
#include <gtest/gtest.h>
#include <utime.h>

#include <nlohmann/json.hpp>

#include "CliFixtures.h"
#include "settings/AutoBackups.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

class BackupsCommand : public ::testing::Test {
 protected:
  test::CliResult Run(cli::Language language = cli::Language::English) {
    return test::RunK58ta({"backups"}, device, clock, language, false, "", backups);
  }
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
  ScriptedDevice device{clock};
  test::TempFolder folder;
  std::string backups = folder.File("backups");
};

TEST_F(BackupsCommand, ListsDateFirmwareReasonAdapterAndFileNewestFirst) {
  AdapterId usb;
  usb.com = 1;
  usb.device = "/dev/ttyUSB0";
  Keep("1.00", BackupReason::Update, 7);
  Keep("1.60", BackupReason::Defaults, 9, usb);
  Keep("1.60", BackupReason::Restore, 8, usb);
  folder.Write("backups/notes.txt", "mine");

  const test::CliResult english = Run();
  ASSERT_EQ(english.code, cli::kExitOk) << english.err;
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
  EXPECT_TRUE(device.OpenedPath().empty());
  EXPECT_TRUE(device.Lines().empty());

  const test::CliResult japanese = Run(cli::Language::Japanese);
  EXPECT_TRUE(japanese.out.starts_with("日時")) << japanese.out;
  EXPECT_NE(japanese.out.find("  初期値に戻す前  "), std::string::npos) << japanese.out;
  EXPECT_NE(japanese.out.find("  バージョンアップ前  "), std::string::npos) << japanese.out;
}

// For scripts every date is ISO 8601 with its offset: the one the file
// records ("+0900" written the extended way), else the file's time in UTC;
// never the name's stamp, which does not say its zone.
TEST_F(BackupsCommand, GivesScriptsEachDateWithItsOffset) {
  Keep("1.60", BackupReason::Restore, 8);
  const std::string recorded = "backups/k58ta-20250102-030409-v1.60-update.json";
  folder.Write(recorded, "{\"format\": \"k58ta-settings\", \"date\": \"2025-01-01T18:04:09Z\"}");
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
  for (const auto& backup : listed) dates.push_back(backup["date"]);
  // Newest first by the absolute time.
  EXPECT_EQ(dates, (std::vector<std::string>{"2025-01-02T03:00:00Z", "2025-01-01T18:04:09Z",
                                             "2025-01-02T03:04:08+09:00"}));
}

TEST_F(BackupsCommand, SaysSoWhenThereAreNoneAndFailsOnAFolderItCannotRead) {
  const test::CliResult none = Run();
  EXPECT_EQ(none.code, cli::kExitOk);
  EXPECT_EQ(none.out, "no automatic backups in " + backups + "\n");

  backups = folder.Write("file", "");
  const test::CliResult unreadable = Run();
  EXPECT_EQ(unreadable.code, cli::kExitFileError);
  EXPECT_TRUE(unreadable.err.starts_with("k58ta: cannot read " + backups + ": ")) << unreadable.err;
}

}  // namespace
}  // namespace k58
