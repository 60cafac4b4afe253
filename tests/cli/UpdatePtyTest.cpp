// k58ta update against the simulated adapter on a pty: the firmware arrives
// byte for byte, and with --keep-settings an adapter whose new firmware
// resets its settings has them back, stored, after the update.
#include <nlohmann/json.hpp>

#include "CliPtyRig.h"
#include "firmware/Sha256.h"

namespace k58 {
namespace {

using test::CliResult;

class UpdateOverPty : public test::CliPtyRig {
 protected:
  std::string Firmware(std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) image += static_cast<char>((i * 31 + i / 512) % 256);
    return folder.Write("K58V160.BIN", image);
  }
  static sim::SimConfig Old() {
    sim::SimConfig config;
    config.version = "1.40";
    config.updatedVersion = "1.60";
    // The adapter's end-of-file silence, short so the ten seconds stay far.
    config.downloadQuietMs = 300;
    return config;
  }
  std::string image;
};

TEST_F(UpdateOverPty, KeepSettingsBringsBackWhatTheNewFirmwareResetAndStoresIt) {
  sim::SimConfig config = Old();
  config.resetOnUpdate = true;
  config.stateFile = folder.File("adapter.state");
  sim::SimServer& adapter = Serve(config);
  adapter.WithAdapter([](sim::SimulatedAdapter& a) {
    a.SetValue("$B8", "1");
    a.SetValue("#ZN", "0312345678/12");
  });
  Unfactory(adapter);
  const SettingsImage before = ReadBack(adapter);
  const std::string file = Firmware(20 * 1024 + 5);
  adapter.ClearTranscript();

  const CliResult result = Run(adapter, {"--json", "update", file, "--keep-settings"});
  ASSERT_EQ(result.code, 0) << result.err;
  const auto doc = nlohmann::json::parse(result.out);
  EXPECT_EQ(doc["before"]["firmware"], "1.40");
  EXPECT_EQ(doc["after"]["firmware"], "1.60");
  EXPECT_EQ(doc["transferred"], image.size());
  EXPECT_TRUE(doc["stored"].get<bool>());
  std::string received;
  adapter.WithAdapter([&](sim::SimulatedAdapter& a) { received = a.DownloadedBytes(); });
  EXPECT_EQ(received, image);
  // The backup the settings came back from is the one kept before the update.
  const std::string backup = doc["backup"];
  EXPECT_EQ(doc["keptSettings"]["from"], backup);
  EXPECT_NE(backup.find("-v1.40-update-"), std::string::npos) << backup;
  EXPECT_NE(test::TempFolder::Read(backup).find("\"ati3\": \"ROM Version V1.40\""),
            std::string::npos);

  // Every setting as before the update, also after a restart from the state.
  SettingsImage after = ReadBack(adapter);
  after.RomVersion = before.RomVersion;
  test::ExpectSameSettings(after, before);
  const std::vector<std::string> sets = SetCommands(adapter);
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.back(), "AT$S");
  sim::SimConfig restart = config;
  restart.resetOnUpdate = false;
  SettingsImage restarted = ReadBack(Serve(restart));
  restarted.RomVersion = before.RomVersion;
  test::ExpectSameSettings(restarted, before);
}

TEST_F(UpdateOverPty, ARefusedFileLeavesTheAdapterUnfinishedAndTheNextUpdateBringsItBack) {
  sim::SimConfig config = Old();
  config.failDownload = true;
  sim::SimServer& adapter = Serve(config);
  const std::string file = Firmware(3000);

  const CliResult refused = Run(adapter, {"update", file});
  EXPECT_EQ(refused.code, cli::kExitAdapterError);
  EXPECT_NE(refused.err.find("the adapter refused the firmware file (3000/3000 bytes sent)"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("run k58ta update " + file + " again"), std::string::npos);

  // Now an inventory sees it for what it is.
  const CliResult info = Run(adapter, {"--json", "info"});
  EXPECT_EQ(info.code, cli::kExitUpdateOnly);
  const auto shown = nlohmann::json::parse(info.out);
  EXPECT_EQ(shown["firmware"], "0.00");
  EXPECT_TRUE(shown["unfinished"].get<bool>());
  EXPECT_EQ(shown["productName"], "QNT MILTO K-58TA");

  sim::SimConfig fixed = adapter.Config();
  fixed.failDownload = false;
  adapter.WithAdapter([&](sim::SimulatedAdapter& a) { a.Reconfigure(fixed); });
  const CliResult again = Run(adapter, {"update", file, "--keep-settings"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_NE(again.out.find("now runs firmware 1.60 (before: 0.00)"), std::string::npos)
      << again.out;
  EXPECT_EQ(Run(adapter, {"info"}).code, 0);
}

// The adapter's new firmware comes with the factory settings, and the first
// update is refused and leaves it unfinished. info names that attempt and the
// backup made before it; the same command once the adapter takes files again
// brings that backup back, says which it used, and the history lists both.
TEST_F(UpdateOverPty, AFailedUpdateIsRecoveredWithTheSettingsKeptBeforeIt) {
  sim::SimConfig config = Old();
  config.resetOnUpdate = true;
  config.failDownload = true;
  sim::SimServer& adapter = Serve(config);
  Unfactory(adapter);
  const SettingsImage before = ReadBack(adapter);
  const std::string file = Firmware(3000);

  const CliResult refused = Run(adapter, {"--json", "update", file, "--keep-settings"});
  ASSERT_EQ(refused.code, cli::kExitAdapterError) << refused.err;
  const std::string backup = nlohmann::json::parse(refused.out)["backup"];
  ASSERT_NE(backup.find("-v1.40-update-"), std::string::npos);

  const CliResult info = Run(adapter, {"--json", "info"});
  EXPECT_EQ(info.code, cli::kExitUpdateOnly);
  const auto shown = nlohmann::json::parse(info.out);
  EXPECT_EQ(shown["lastUpdate"]["result"], "refused");
  EXPECT_EQ(shown["lastUpdate"]["file"], file);
  EXPECT_EQ(shown["lastUpdate"]["backup"], backup);
  EXPECT_EQ(shown["settingsBackup"], backup);
  const CliResult infoText = Run(adapter, {"info"});
  EXPECT_NE(infoText.out.find("last update: "), std::string::npos) << infoText.out;
  EXPECT_NE(infoText.out.find("settings before the update: " + backup), std::string::npos);

  sim::SimConfig fixed = adapter.Config();
  fixed.failDownload = false;
  adapter.WithAdapter([&](sim::SimulatedAdapter& a) { a.Reconfigure(fixed); });
  const CliResult again = Run(adapter, {"update", file, "--keep-settings"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_NE(again.out.find("--keep-settings: the settings come back from " + backup),
            std::string::npos)
      << again.out;
  // Said before the transfer, not after it.
  EXPECT_LT(again.out.find(backup), again.out.find("confirmed all"));
  SettingsImage after = ReadBack(adapter);
  after.RomVersion = before.RomVersion;
  test::ExpectSameSettings(after, before);
  EXPECT_EQ(SetCommands(adapter).back(), "AT$S");

  const CliResult listed = Run(adapter, {"--json", "updates"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  const auto history = nlohmann::json::parse(listed.out)["updates"];
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0]["result"], "ok");
  EXPECT_EQ(history[0]["before"], "0.00");
  EXPECT_EQ(history[0]["after"], "1.60");
  EXPECT_TRUE(history[0]["backup"].is_null());
  EXPECT_EQ(history[1]["result"], "refused");
  EXPECT_EQ(history[1]["before"], "1.40");
  EXPECT_TRUE(history[1]["after"].is_null());
  EXPECT_EQ(history[1]["backup"], backup);
  for (const auto& record : history) {
    EXPECT_EQ(record["sha256"], Sha256Hex(image));
    EXPECT_EQ(record["transferred"], 3000);
    EXPECT_EQ(record["adapter"]["device"], adapter.SlavePath());
    EXPECT_EQ(record["date"], "2025-01-02T03:04:05+09:00");
  }
  EXPECT_NE(Run(adapter, {"updates"}).out.find(backup), std::string::npos);
}

// Without a backup of the adapter there is nothing to bring back, and that
// is said before anything is sent; the update itself goes on.
TEST_F(UpdateOverPty, AnUnfinishedAdapterWithoutABackupIsToldSoBeforeTheTransfer) {
  sim::SimConfig config = Old();
  config.version = "0.00";
  sim::SimServer& adapter = Serve(config);
  // Another adapter's backup is not this one's.
  sim::SimServer& other = Serve(Old());
  const std::string file = Firmware(1000);
  ASSERT_EQ(Run(other, {"update", file}).code, 0);

  const CliResult result = Run(adapter, {"update", file, "--keep-settings"});
  ASSERT_EQ(result.code, 0) << result.err;
  const std::size_t said = result.out.find("--keep-settings: no update backup of this adapter");
  ASSERT_NE(said, std::string::npos) << result.out;
  EXPECT_LT(said, result.out.find("confirmed all"));
  EXPECT_EQ(SetCommands(adapter), (std::vector<std::string>{"AT&#K58"}));
}

}  // namespace
}  // namespace k58
