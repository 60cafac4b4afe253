// Under a locale that writes 1,60 for 1.60 (the setup utility's windows take
// the user's locale for the whole program, the simulated adapter included),
// every number on the line, in the files and in the documents stays as the C
// locale writes it.
#include <gtest/gtest.h>

#include <clocale>
#include <nlohmann/json.hpp>
#include <string>

#include "ScriptedAdapter.h"
#include "settings/AutoBackups.h"
#include "settings/BackupFile.h"
#include "settings/SettingsWords.h"

namespace k58 {
namespace {

using Json = nlohmann::ordered_json;

class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
      GTEST_SKIP() << "no de_DE.UTF-8 (scripts/deps.sh makes it)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(CommaLocale, VersionsDatesAndChargesKeepTheirPoint) {
  for (const char* version : {"1.60", "1.00", "0.00", "1.25"}) {
    SCOPED_TRACE(version);
    sim::SimConfig config;
    config.version = version;
    EXPECT_EQ(VersionText(sim::SimulatedAdapter(config).Version()), version);
  }
  EXPECT_EQ(DateFromIso("2025-01-02T03:04:05+09:00"), DateFromIso("2025-01-01T18:04:05Z"));

  // The firmware gates read the version the adapter gives: a 1.60 adapter
  // answers every register 1.60 has, and the read-out reaches its end.
  test::ScriptedAdapter far;
  far.adapter.SetCharges(1, "10", "1200");
  const test::CliResult show = far.Run({"show", "--json"});
  ASSERT_EQ(show.code, cli::kExitOk) << show.err;
  const Json shown = Json::parse(show.out);
  EXPECT_EQ(shown["firmware"], "1.60");
  const test::CliResult charges = far.Run({"charges"});
  ASSERT_EQ(charges.code, cli::kExitOk) << charges.err;
  EXPECT_NE(charges.out.find("1200 yen"), std::string::npos) << charges.out;

  // A backup file written here reads back the same.
  const SettingsImage image = test::WritableImage("1.60");
  const std::string text = BackupText(image, "2025-01-02T03:04:05+09:00");
  Backup backup;
  EXPECT_EQ(ReadBackup(text, SettingsImage(), backup), std::nullopt);
  EXPECT_EQ(backup.date, "2025-01-02T03:04:05+09:00");
}

}  // namespace
}  // namespace k58
