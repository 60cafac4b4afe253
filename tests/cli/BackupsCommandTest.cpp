// k58ta backups: the automatic backups listed newest first, without a line to
// the adapter.
#include <gtest/gtest.h>

#include "CliFixtures.h"
#include "settings/AutoBackups.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

class BackupsCommand : public ::testing::Test {
 protected:
  // Reads the backups member at the time of the call, so a test can point it at another path
  // between two runs.
  test::CliResult Run(cli::Language language = cli::Language::English) {
    return test::RunK58ta({"backups"}, device, clock, language, false, "", backups);
  }
  // Writes a real backup through AutoBackups, with a clock that differs from the fixed time only
  // in its seconds; second therefore decides both the place in the list and the file name. A
  // failed ASSERT here leaves Keep but not the test that called it.
  void Keep(const char* version, BackupReason reason, int second, const AdapterId& adapter = {}) {
    const AutoBackups kept(backups, [second] {
      std::tm time = test::FixedLocalTime();
      time.tm_sec = second;
      return time;
    });
    std::string path, error;
    ASSERT_TRUE(kept.Write(test::WritableImage(version), reason, adapter, path, error)) << error;
  }

  // The order of these members matters: device is built on clock, and backups is a path inside
  // folder.
  VirtualClock clock;
  ScriptedDevice device{clock};
  test::TempFolder folder;
  std::string backups = folder.File("backups");
};

// The backups are written with seconds 7, 9 and 8, so neither the order of writing nor its reverse
// gives the expected 9, 8, 7.
TEST_F(BackupsCommand, ListsDateFirmwareReasonAdapterAndFileNewestFirst) {
  AdapterId usb;
  usb.com = 1;
  usb.device = "/dev/ttyUSB0";
  Keep("1.00", BackupReason::Update, 7);
  Keep("1.60", BackupReason::Defaults, 9, usb);
  Keep("1.60", BackupReason::Restore, 8, usb);
  // A file that is no backup has to stay out of the list.
  folder.Write("backups/notes.txt", "mine");

  const test::CliResult english = Run();
  ASSERT_EQ(english.code, cli::kExitOk) << english.err;
  // The start shared by the three names, up to the minute; the seconds follow in each expected
  // line.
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

TEST_F(BackupsCommand, SaysSoWhenThereAreNoneAndFailsOnAFolderItCannotRead) {
  const test::CliResult none = Run();
  EXPECT_EQ(none.code, cli::kExitOk);
  EXPECT_EQ(none.out, "no automatic backups in " + backups + "\n");

  // A regular file where the folder should be makes the listing fail, which must not pass for an
  // empty list.
  backups = folder.Write("file", "");
  const test::CliResult unreadable = Run();
  EXPECT_EQ(unreadable.code, cli::kExitFileError);
  EXPECT_TRUE(unreadable.err.starts_with("k58ta: cannot read " + backups + ": ")) << unreadable.err;
}

}  // namespace
}  // namespace k58
