// k58ta update on the virtual clock: the simulated adapter answers the
// identification and the read-out before and after, the download itself is
// the update window's scripted one with each of its faults, so the 15- and
// 10-second waits and the minute of waiting for the restart cost nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../faults/FirmwareFaults.h"
#include "CliFixtures.h"
#include "sim/SimulatedAdapter.h"
#include "support/OddFiles.h"
#include "firmware/FirmwareFile.h"

namespace k58 {
namespace {

using Json = nlohmann::json;

// The download as the window's fault matrix scripts it, with the simulated
// adapter on the line before it and, once the last byte is in, after it.
class UpdatingAdapter : public FaultyDownload {
 public:
  explicit UpdatingAdapter(VirtualClock& clock) : FaultyDownload(clock) {
    responder = [this](const std::string& line) { return Answer(line); };
  }

  void Start(const sim::SimConfig& config) {
    config_ = config;
    adapter = std::make_unique<sim::SimulatedAdapter>(config);
  }

  bool Write(const char* data, std::size_t length, std::size_t& written) override {
    if (restarted) {
      ++linesAfter;
      return ScriptedDevice::Write(data, length, written);
    }
    if (!FaultyDownload::Write(data, length, written)) return false;
    std::size_t received = 0;
    for (const Block& block : blocks) received += block.bytes.size();
    if (commandAt >= 0 && received == imageSize) Restart();
    return true;
  }

  std::unique_ptr<sim::SimulatedAdapter> adapter;
  bool restarted = false;
  bool silentAfterRestart = false;
  bool vanishAfterFirstAnswer = false;  // the new firmware answers once, then the line goes
  int linesAfter = 0;  // write calls after the last block

 private:
  std::string Answer(const std::string& line) {
    // The download command and the data are the scripted download's.
    if (line == "AT&#K58" || (commandAt >= 0 && !restarted)) return {};
    if (restarted && silentAfterRestart) return {};
    if (restarted && vanishAfterFirstAnswer && line == "ATI3" && answeredAfter_++ > 0) {
      Vanish();
      return {};
    }
    std::string out;
    for (const auto& output : adapter->Receive(line + "\r")) out += output.bytes;
    return out;
  }

  // The adapter runs what the download left: the new firmware, or with a
  // refused file its loader only.
  void Restart() {
    restarted = true;
    sim::SimConfig after = config_;
    after.failDownload = finalAnswer.find("ERROR") != std::string::npos;
    adapter->Reconfigure(after);
    adapter->Receive("AT&#K58\r");
    std::string image;
    for (const Block& block : blocks) image += block.bytes;
    adapter->Receive(image);
    adapter->FinishDownload();
  }

  sim::SimConfig config_;
  int answeredAfter_ = 0;
};

class UpdateCommand : public ::testing::Test {
 protected:
  UpdateCommand() {
    device.Open("/dev/ttyUSB0");
    config.version = "1.40";
    config.updatedVersion = "1.60";
  }

  std::string Firmware(std::size_t size) {
    std::string image;
    for (std::size_t i = 0; i < size; ++i) image += static_cast<char>((i * 7 + i / 256) % 256);
    device.imageSize = size;
    imageBytes = image;
    return folder.Write("FW.BIN", image);
  }

  test::CliResult Update(const std::vector<std::string>& more = {}) {
    device.Start(config);
    std::vector<std::string> args = {"--device", "/dev/ttyUSB0", "update", file};
    args.insert(args.end(), more.begin(), more.end());
    return test::RunK58ta(args, device, clock, cli::Language::English, false, "", backups);
  }

  // k58ta update as on a terminal that answers `answer`.
  test::CliResult UpdateOnTerminal(const std::string& answer,
                                   const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--device", "/dev/ttyUSB0", "update", file};
    args.insert(args.end(), more.begin(), more.end());
    std::istringstream in(answer);
    std::ostringstream out;
    std::ostringstream err;
    cli::CliSystem system{device, clock, out, err};
    system.comPortFile = "/nonexistent/COMPORT.DAT";
    system.backupFolder = backups;
    system.in = &in;
    system.interactive = true;
    const int code = cli::RunCli(args, system);
    return test::CliResult{code, out.str(), err.str()};
  }

  static Json Document(const test::CliResult& result) {
    const Json doc = Json::parse(result.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << result.out;
    return doc;
  }

  std::string SentImage() const {
    std::string all;
    for (const auto& block : device.blocks) all += block.bytes;
    return all;
  }

  test::TempFolder folder;
  std::string backups = folder.File("backups");
  VirtualClock clock;
  UpdatingAdapter device{clock};
  sim::SimConfig config;
  std::string imageBytes;
  std::string file = Firmware(kImageSize);
};

// The window's own cases: wherever the download meets a fault, k58ta stops
// where the window stops, sends nothing after it, and says how it failed, in
// what state the adapter may be and how to recover.
TEST_F(UpdateCommand, EachFaultOfTheDownloadEndsItAsTheWindowJudgesIt) {
  for (std::size_t position = 0; position <= kBlocks; ++position) {
    for (Fault fault : kFaults) {
      SCOPED_TRACE(std::string(FaultName(fault)) + " at answer " + std::to_string(position));
      VirtualClock time;
      UpdatingAdapter line(time);
      line.Open("/dev/ttyUSB0");
      line.imageSize = kImageSize;
      line.Arm(position, fault);
      line.Start(config);
      const test::CliResult result =
          test::RunK58ta({"--device", "/dev/ttyUSB0", "--json", "update", file}, line, time,
                         cli::Language::English, false, "", backups);
      const Json doc = Document(result);
      const DownloadOutcome expected = ExpectedDownload(position, fault);

      ASSERT_EQ(line.blocks.size(), expected.blocks);
      std::string sent;
      for (const auto& block : line.blocks) sent += block.bytes;
      EXPECT_EQ(sent, imageBytes.substr(0, sent.size()));
      EXPECT_EQ(doc["bytes"], kImageSize);
      EXPECT_EQ(doc["before"]["firmware"], "1.40");
      EXPECT_TRUE(doc["backup"].is_string());
      if (expected.updated) {
        EXPECT_EQ(result.code, cli::kExitOk) << result.err;
        EXPECT_EQ(doc["after"]["firmware"], "1.60");
        EXPECT_EQ(doc["transferred"], kImageSize);
        EXPECT_TRUE(doc["ok"].get<bool>());
        EXPECT_TRUE(doc["error"].is_null());
        continue;
      }
      EXPECT_EQ(result.code, cli::kExitAdapterError) << result.err;
      EXPECT_FALSE(doc["ok"].get<bool>());
      EXPECT_TRUE(doc["after"].is_null());
      EXPECT_EQ(doc["error"]["exitStatus"], cli::kExitAdapterError);
      // Nothing more after the transfer failed: no identification, no restore.
      EXPECT_EQ(line.linesAfter, 0);
      const std::string kind = doc["error"]["kind"];
      if (fault == Fault::Vanished) {
        EXPECT_EQ(kind, "lineLost");
      } else if (position == 0 || position == kBlocks) {
        EXPECT_EQ(kind, fault == Fault::Error ? "refused" : "noAnswer");
      } else {
        EXPECT_EQ(kind, "unexpectedAnswer");
      }
      // Refused before any data: the old firmware still runs.
      const bool unchanged = position == 0 && fault == Fault::Error;
      EXPECT_EQ(doc["adapterState"], unchanged ? "unchanged" : "unfinished");
      EXPECT_EQ(result.err.find("k58ta update " + file + " again") != std::string::npos, !unchanged)
          << result.err;
      EXPECT_EQ(doc["error"]["message"], result.err.substr(7, result.err.size() - 8));
      EXPECT_LT(time.Elapsed(), 60.0);
    }
  }
}

TEST_F(UpdateCommand, WaitsForTheNewFirmwareAndReportsTheVersionItGives) {
  const test::CliResult result = Update();
  ASSERT_EQ(result.code, cli::kExitOk) << result.err;
  EXPECT_EQ(SentImage(), imageBytes);
  // The settings were kept first, under the update's reason.
  EXPECT_NE(result.out.find("the adapter's settings before the update: " + backups +
                            "/k58ta-20250102-030405-v1.40-update-ttyUSB0.json"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("the adapter now runs firmware 1.60 (before: 1.40)"), std::string::npos)
      << result.out;
  // The identification after the confirmation, then the version asked once;
  // nothing is written without --keep-settings.
  const std::vector<std::string> lines = device.Lines();
  const auto download = std::find(lines.begin(), lines.end(), "AT&#K58");
  ASSERT_NE(download, lines.end());
  std::vector<std::string> after;
  for (auto it = download + 1; it != lines.end(); ++it) {
    if (it->starts_with("AT")) after.push_back(*it);
  }
  EXPECT_EQ(after, (std::vector<std::string>{"ATI3", "ATI3"}));
}

// The new firmware said its version, then the line went: a lost line, with
// the version that came, not an adapter that does not say it.
TEST_F(UpdateCommand, AnAdapterThatAnswersAndThenVanishesIsALostLineWithItsVersion) {
  device.vanishAfterFirstAnswer = true;
  const test::CliResult result = Update({"--json"});
  EXPECT_EQ(result.code, cli::kExitAdapterError);
  const Json doc = Document(result);
  EXPECT_EQ(doc["error"]["kind"], "lineLost");
  EXPECT_EQ(doc["after"]["firmware"], "1.60");
  EXPECT_EQ(doc["adapterState"], "normal");
  EXPECT_NE(result.err.find("answered with firmware 1.60, then the line to it was lost"),
            std::string::npos)
      << result.err;
}

TEST_F(UpdateCommand, AnAdapterSilentAfterTheUpdateIsGivenUpOnAfterAMinute) {
  device.silentAfterRestart = true;
  const double start = clock.Elapsed();
  const test::CliResult result = Update({"--json"});
  EXPECT_EQ(result.code, cli::kExitAdapterError);
  const Json doc = Document(result);
  EXPECT_EQ(doc["error"]["kind"], "noAnswer");
  EXPECT_EQ(doc["adapterState"], "unknown");
  EXPECT_EQ(doc["transferred"], kImageSize);
  EXPECT_NE(result.err.find("has not answered for 60 seconds"), std::string::npos) << result.err;
  // Tried again and again within the minute, then no more.
  EXPECT_GT(device.linesAfter, 10);
  const double waited = clock.Elapsed() - start;
  EXPECT_GT(waited, 60.0 + kDownloadModeSeconds);
  EXPECT_LT(waited, 100.0);
}

TEST_F(UpdateCommand, AConfirmedFileThatLeavesTheAdapterUnfinishedIsNoSuccess) {
  config.updatedVersion = "0.00";
  const test::CliResult result = Update({"--json", "--keep-settings"});
  EXPECT_EQ(result.code, cli::kExitUpdateOnly);
  const Json doc = Document(result);
  EXPECT_EQ(doc["after"]["firmware"], "0.00");
  EXPECT_TRUE(doc["after"]["unfinished"].get<bool>());
  EXPECT_EQ(doc["error"]["kind"], "updateIncomplete");
  EXPECT_TRUE(doc["keptSettings"].is_null());
  EXPECT_NE(result.err.find("k58ta update " + file + " again"), std::string::npos);
}

// Where the windows offer only the update, k58ta updates too: no read-out,
// so no backup and nothing to bring back, and it says so.
TEST_F(UpdateCommand, AnUnfinishedAdapterIsUpdatedWithoutABackup) {
  config.version = "0.00";
  const test::CliResult result = Update({"--keep-settings"});
  ASSERT_EQ(result.code, cli::kExitOk) << result.err;
  EXPECT_EQ(SentImage(), imageBytes);
  EXPECT_NE(result.out.find("its settings cannot be read, so none are kept"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("--keep-settings: no update backup of this adapter (ttyUSB0) in " +
                            backups + ": there are no settings to bring back"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("now runs firmware 1.60 (before: 0.00)"), std::string::npos);
  // Before the download only the identification went out.
  const std::vector<std::string> lines = device.Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2),
            (std::vector<std::string>{"ATI3", "AT&#K58"}));
  EXPECT_FALSE(std::filesystem::exists(backups));
}

// New firmware that resets the settings: what it changed, and only that, is
// written back from the backup, dialog by dialog, and stored.
TEST_F(UpdateCommand, KeepSettingsBringsBackOnlyTheDialogsTheNewFirmwareChanged) {
  config.resetOnUpdate = true;
  device.Start(config);
  ASSERT_TRUE(device.adapter->SetValue("$A8", "1"));           // a TEL1 port setting
  ASSERT_TRUE(device.adapter->SetValue("$E1", "0312345678"));  // a shared one
  std::vector<std::string> args = {"--device", "/dev/ttyUSB0", "--json",
                                   "update",   file,           "--keep-settings"};
  const test::CliResult result =
      test::RunK58ta(args, device, clock, cli::Language::English, false, "", backups);
  ASSERT_EQ(result.code, cli::kExitOk) << result.err;
  const Json doc = Document(result);
  EXPECT_EQ(device.adapter->Value("$A8"), "1");
  EXPECT_EQ(device.adapter->Value("$E1"), "0312345678");
  EXPECT_TRUE(doc["stored"].get<bool>());
  std::vector<std::string> written;
  for (const Json& dialog : doc["keptSettings"]["dialogs"]) {
    if (dialog["written"].get<bool>()) written.push_back(dialog["dialog"]);
    EXPECT_EQ(dialog["written"], dialog["differs"]);
    EXPECT_EQ(dialog["sent"].empty(), !dialog["written"].get<bool>());
  }
  EXPECT_EQ(written, (std::vector<std::string>{"ポート共通設定", "ＴＥＬ１ポート設定"}));
  // The lines after the second read-out: those two dialogs whole, then AT$S.
  const std::vector<std::string> lines = device.adapter->Transcript();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "AT$S");
  int sent = 0;
  for (const Json& dialog : doc["keptSettings"]["dialogs"]) sent += dialog["sent"].size();
  EXPECT_EQ(doc["keptSettings"]["linesSent"], sent + 1) << "AT$S counts too";
  std::vector<std::string> tail(lines.end() - 1 - sent, lines.end() - 1);
  std::vector<std::string> expected;
  for (const Json& dialog : doc["keptSettings"]["dialogs"]) {
    for (const Json& line : dialog["sent"]) expected.push_back(line);
  }
  EXPECT_EQ(tail, expected);
}

// An update that leaves the settings alone needs nothing written back.
TEST_F(UpdateCommand, KeepSettingsWritesNothingWhenTheFirmwareKeptThem) {
  device.Start(config);
  ASSERT_TRUE(device.adapter->SetValue("$A8", "1"));
  std::vector<std::string> args = {"--device", "/dev/ttyUSB0", "update", file, "--keep-settings"};
  const test::CliResult result =
      test::RunK58ta(args, device, clock, cli::Language::English, false, "", backups);
  ASSERT_EQ(result.code, cli::kExitOk) << result.err;
  EXPECT_NE(result.out.find("nothing to bring back"), std::string::npos) << result.out;
  for (const std::string& line : device.adapter->Transcript()) {
    const bool sets = line.starts_with("AT") && line.find('=') != std::string::npos;
    EXPECT_FALSE(sets || line == "AT$S") << line;
  }
}

// Whatever makes the file unusable, it is refused with its reason before the
// line is opened: an empty one would leave the adapter in download mode.
TEST_F(UpdateCommand, AFileThatCannotBeSentIsRefusedWithItsReasonBeforeTheLineIsOpened) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"empty", [](const std::string& p) { std::ofstream(p, std::ios::trunc).flush(); },
       "empty: it holds no byte"},
      {"missing", [](const std::string& p) { std::filesystem::remove(p); },
       "No such file or directory"},
      {"FIFO", [](const std::string& p) { test::MakeOddFile(test::OddKind::Fifo, p, 0); },
       "not a regular file but a FIFO"},
      {"folder", [](const std::string& p) { test::MakeOddFile(test::OddKind::Folder, p, 0); },
       "not a regular file but a folder"},
      {"too large",
       [](const std::string& p) {
         test::MakeOddFile(test::OddKind::Oversized, p, kLargestFirmware);
       },
       "16777217 bytes, more than the 16777216 allowed"},
      {"unreadable",
       [](const std::string& p) { test::MakeOddFile(test::OddKind::Unreadable, p, 0); },
       "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    file = folder.Write(std::string(c.what) + ".BIN", "x");
    c.make(file);
    const std::size_t before = device.Written().size();
    const test::CliResult result = Update({"--json"});
    EXPECT_EQ(result.code, cli::kExitFileError);
    EXPECT_EQ(device.Written().size(), before);
    const Json doc = Document(result);
    EXPECT_EQ(doc["error"]["kind"], "file");
    EXPECT_EQ(doc["error"]["message"],
              "cannot send " + file + " as a firmware file: " + c.reason + "; nothing was sent");
  }
}

// Without the backup nothing of the update goes out, as the window would not
// go on without asking.
TEST_F(UpdateCommand, ABackupThatCannotBeKeptSendsNothingOfTheUpdate) {
  backups = folder.Write("not-a-folder", "x") + "/backups";
  const test::CliResult result = Update({"--json"});
  EXPECT_EQ(result.code, cli::kExitFileError);
  EXPECT_EQ(Document(result)["error"]["kind"], "backup");
  const std::vector<std::string> lines = device.Lines();
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "AT&#K58"), lines.end());
  EXPECT_TRUE(device.blocks.empty());
}

// On a terminal the update is asked for first, as reset is, naming the file
// and its size; nothing goes out before the answer. Without a terminal it
// runs as scripts and the Ansible module call it (every other test here).
TEST_F(UpdateCommand, OnATerminalItAsksFirstUnlessYesIsGiven) {
  device.Start(config);
  const auto asked = [&](const std::string& answer) { return UpdateOnTerminal(answer); };
  const std::string question = "Update the adapter's firmware with " + file + " (" +
                               std::to_string(kImageSize) +
                               " bytes)? Its settings are kept in the backups folder first. [y/N] ";

  const test::CliResult declined = asked("n\n");
  EXPECT_TRUE(declined.err.starts_with(question)) << declined.err;
  EXPECT_NE(declined.err.find("not confirmed; nothing was sent"), std::string::npos);
  EXPECT_EQ(device.Written(), "");

  const test::CliResult confirmed = asked("y\n");
  EXPECT_EQ(confirmed.code, cli::kExitOk) << confirmed.err;
  EXPECT_TRUE(confirmed.err.starts_with(question)) << confirmed.err;
  EXPECT_EQ(SentImage(), imageBytes);
}

TEST_F(UpdateCommand, YesUpdatesOnATerminalWithoutAsking) {
  device.Start(config);
  const test::CliResult result = UpdateOnTerminal("", {"--yes"});
  EXPECT_EQ(result.code, cli::kExitOk) << result.err;
  EXPECT_EQ(result.err.find("[y/N]"), std::string::npos) << result.err;
  EXPECT_EQ(SentImage(), imageBytes);
}

// A terminal sees the percentage of each block as the window shows it.
TEST_F(UpdateCommand, ProgressShowsThePercentOfEachBlockOnATerminal) {
  device.Start(config);
  const test::CliResult result =
      test::RunK58ta({"--device", "/dev/ttyUSB0", "update", file}, device, clock,
                     cli::Language::English, true, "", backups);
  ASSERT_EQ(result.code, cli::kExitOk) << result.err;
  for (const char* percent :
       {"sending the firmware: 0 %", "sending the firmware: 34 %", "sending the firmware: 68 %"}) {
    EXPECT_NE(result.err.find(std::string("\r") + percent + "\x1b[K"), std::string::npos)
        << percent << "\n"
        << result.err;
  }
}

}  // namespace
}  // namespace k58
