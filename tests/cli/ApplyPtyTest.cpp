// k58ta apply against simulated adapters: the lines the adapter hears are one
// identification and read-out (exactly what "show" sends), then only the
// dialogs that hold a difference, each as restore writes it, then AT$S.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "CliPtyRig.h"

namespace k58 {
namespace {

using Json = nlohmann::ordered_json;
using test::CliResult;

class Apply : public test::CliPtyRig {
 protected:
  // The adapter's own backup with some entries changed.
  std::string FileOf(sim::SimServer& adapter, const std::map<std::string, Json>& values) {
    const std::string file = folder.File("own-" + std::to_string(files_++) + ".json");
    EXPECT_EQ(Run(adapter, {"backup", file}).code, 0);
    Json backup = Json::parse(test::TempFolder::Read(file));
    for (const auto& [reg, value] : values) backup["entries"][reg]["value"] = value;
    std::filesystem::remove(file);
    return folder.Write(std::filesystem::path(file).filename().string(), backup.dump(2));
  }

  // What one read-out sends: the transcript of "show".
  std::vector<std::string> ReadOutLines(sim::SimServer& adapter) {
    adapter.ClearTranscript();
    EXPECT_EQ(Run(adapter, {"show"}).code, 0);
    std::vector<std::string> lines = adapter.Transcript();
    adapter.ClearTranscript();
    return lines;
  }

  // The lines restore writes for each dialog, by caption, as its dry run
  // gives them.
  std::map<std::string, std::vector<std::string>> RestoreLines(sim::SimServer& adapter,
                                                               const std::string& file) {
    const CliResult dry = Run(adapter, {"restore", file, "--dry-run", "--json"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    std::map<std::string, std::vector<std::string>> lines;
    const Json report = Json::parse(dry.out);
    for (const Json& dialog : report["dialogs"])
      lines[dialog["dialog"].get<std::string>()] = dialog["sent"].get<std::vector<std::string>>();
    adapter.ClearTranscript();
    return lines;
  }

 private:
  int files_ = 0;
};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Which dialogs differ decides what is written; the rest of the session is
// the one read-out and, unless left out, AT$S.
TEST_F(Apply, WritesOnlyTheDialogsThatDifferEachWholeThenStores) {
  const struct {
    const char* name;
    std::map<std::string, Json> values;
    std::vector<std::string> options;
    std::vector<std::string> written;  // in the order they go out
    bool stored;
  } cases[] = {
      {"one dialog", {{"$A8", 1}}, {}, {"ＴＥＬ１ポート設定"}, true},
      {"one dialog, not stored", {{"$A8", 1}}, {"--no-store"}, {"ＴＥＬ１ポート設定"}, false},
      // Given last-first in the file, written in restore's order.
      {"two dialogs",
       {{"$B8", 1}, {"$A8", 1}},
       {},
       {"ＴＥＬ１ポート設定", "ＴＥＬ２ポート設定"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimServer& adapter = Serve();
    const std::string file = FileOf(adapter, c.values);
    const SettingsImage before = ReadBack(adapter);
    auto restoreLines = RestoreLines(adapter, file);
    const std::vector<std::string> readOut = ReadOutLines(adapter);

    std::vector<std::string> args = {"apply", file, "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult result = Run(adapter, args);
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");

    std::vector<std::string> expected = readOut;
    int sent = 0;
    for (const std::string& dialog : c.written) {
      expected = Joined(expected, restoreLines[dialog]);
      sent += static_cast<int>(restoreLines[dialog].size());
    }
    if (c.stored) expected.push_back("AT$S");
    EXPECT_EQ(adapter.Transcript(), expected);

    const Json report = Json::parse(result.out);
    EXPECT_EQ(report["changed"], true);
    EXPECT_EQ(report["ok"], true);
    EXPECT_EQ(report["stored"], c.stored);
    EXPECT_EQ(report["linesSent"], sent + (c.stored ? 1 : 0)) << "AT$S counts too";
    EXPECT_EQ(report["differences"].size(), c.values.size());
    EXPECT_EQ(report["differences"][0]["adapterValue"], "0 (呼出信号１)");
    EXPECT_EQ(report["differences"][0]["fileValue"], "1 (呼出信号２)");
    for (const Json& dialog : report["dialogs"]) {
      const bool chosen = std::find(c.written.begin(), c.written.end(),
                                    dialog["dialog"].get<std::string>()) != c.written.end();
      EXPECT_EQ(dialog["differs"], chosen) << dialog["dialog"];
      EXPECT_EQ(dialog["written"], chosen) << dialog["dialog"];
      EXPECT_EQ(dialog["sent"].size(),
                chosen ? restoreLines[dialog["dialog"].get<std::string>()].size() : 0u);
    }
    // The adapter's own settings were kept before the first line.
    ASSERT_TRUE(report["automaticBackup"].is_string());
    Backup kept;
    ASSERT_EQ(ReadBackup(test::TempFolder::Read(report["automaticBackup"]), SettingsImage(), kept),
              std::nullopt);
    test::ExpectSameSettings(kept.image, before);
    for (const auto& [reg, value] : c.values) EXPECT_EQ(ReadBack(adapter).Int(reg), 1) << reg;

    // Now nothing differs: the next run hears only the read-out.
    adapter.ClearTranscript();
    const CliResult again = Run(adapter, {"apply", file, "--json"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(adapter.Transcript(), readOut);
    EXPECT_EQ(Json::parse(again.out)["changed"], false);
  }
}

TEST_F(Apply, NothingDifferentSendsNothingButTheReadOutAndKeepsNoBackup) {
  sim::SimServer& adapter = Serve();
  Unfactory(adapter);
  const std::string file = FileOf(adapter, {});
  const std::vector<std::string> readOut = ReadOutLines(adapter);

  const CliResult result = Run(adapter, {"apply", file, "--json"});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(adapter.Transcript(), readOut);
  const Json report = Json::parse(result.out);
  EXPECT_EQ(report["changed"], false);
  EXPECT_EQ(report["ok"], true);
  EXPECT_TRUE(report["differences"].empty());
  EXPECT_EQ(report["linesSent"], 0);
  EXPECT_EQ(report["stored"], false);
  EXPECT_TRUE(report["automaticBackup"].is_null());
  for (const Json& dialog : report["dialogs"]) {
    EXPECT_EQ(dialog["differs"], false);
    EXPECT_EQ(dialog["written"], false);
  }
  EXPECT_FALSE(std::filesystem::exists(backupFolder));

  const CliResult words = Run(adapter, {"apply", file});
  EXPECT_EQ(words.code, 0);
  EXPECT_NE(words.out.find("no difference\nnothing to write"), std::string::npos) << words.out;
}

// Refused half-way through a dialog: what went out, the backup of what was
// there before, and nothing stored.
TEST_F(Apply, ARefusedLineStopsItWithTheReportAndTheBackupAndNothingStored) {
  sim::SimConfig refusing;
  refusing.faults.emplace_back("AT$A10=*", sim::Fault::Action::Error);
  sim::SimServer& adapter = Serve(refusing);
  const std::string file = FileOf(adapter, {{"$A8", 1}, {"$B8", 1}});
  const SettingsImage before = ReadBack(adapter);
  adapter.ClearTranscript();

  const CliResult result = Run(adapter, {"apply", file, "--json"});
  EXPECT_EQ(result.code, cli::kExitAdapterError);
  EXPECT_EQ(result.err, "k58ta: the adapter refused AT$A10=0; nothing was stored\n");
  const std::vector<std::string> heard = adapter.Transcript();
  EXPECT_EQ(heard.back(), "AT$A10=0");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "AT$S"), 0);

  const Json report = Json::parse(result.out);
  EXPECT_EQ(report["ok"], false);
  EXPECT_EQ(report["changed"], true);
  EXPECT_EQ(report["stored"], false);
  const Json& tel1 = report["dialogs"][1];
  EXPECT_EQ(tel1["refused"], "AT$A10=0");
  EXPECT_EQ(tel1["failed"]["kind"], "refused");
  EXPECT_EQ(report["error"]["kind"], "refused");
  EXPECT_EQ(report["error"]["exitStatus"], cli::kExitAdapterError);
  EXPECT_EQ(tel1["sent"].back(), "AT$A10=0");
  EXPECT_EQ(tel1["accepted"].get<int>() + 1, static_cast<int>(tel1["sent"].size()));
  EXPECT_EQ(report["linesSent"], tel1["sent"].size());
  // The second differing dialog was not reached.
  EXPECT_EQ(report["dialogs"][2]["differs"], true);
  EXPECT_EQ(report["dialogs"][2]["written"], false);
  EXPECT_TRUE(report["dialogs"][2]["sent"].empty());
  ASSERT_TRUE(report["automaticBackup"].is_string());
  Backup kept;
  ASSERT_EQ(ReadBackup(test::TempFolder::Read(report["automaticBackup"]), SettingsImage(), kept),
            std::nullopt);
  test::ExpectSameSettings(kept.image, before);
}

TEST_F(Apply, ADryRunPrintsTheLinesItWouldSendAndSendsNothingButTheReadOut) {
  sim::SimServer& adapter = Serve();
  const std::string file = FileOf(adapter, {{"$A8", 1}});
  auto restoreLines = RestoreLines(adapter, file);
  const std::vector<std::string> readOut = ReadOutLines(adapter);

  const CliResult dry = Run(adapter, {"apply", file, "--dry-run"});
  ASSERT_EQ(dry.code, 0) << dry.err;
  EXPECT_EQ(adapter.Transcript(), readOut);
  std::string expected;
  for (const std::string& line : restoreLines["ＴＥＬ１ポート設定"]) expected += line + "\n";
  EXPECT_EQ(dry.out, expected + "AT$S\n");
  EXPECT_NE(dry.err.find("ＴＥＬ２ポート設定: left alone, nothing in it differs"),
            std::string::npos)
      << dry.err;
  EXPECT_FALSE(std::filesystem::exists(backupFolder));

  adapter.ClearTranscript();
  const Json report = Json::parse(Run(adapter, {"apply", file, "--dry-run", "--json"}).out);
  EXPECT_EQ(adapter.Transcript(), readOut);
  EXPECT_EQ(report["dryRun"], true);
  EXPECT_EQ(report["changed"], true);
  EXPECT_EQ(report["linesSent"], 0);
  EXPECT_EQ(report["stored"], false);
  EXPECT_EQ(report["dialogs"][1]["sent"], restoreLines["ＴＥＬ１ポート設定"]);
  EXPECT_EQ(ReadBack(adapter).Int("$A8"), 0);
}

// An unsound file is refused before the port is opened; a store the adapter
// refuses is a failure that says so.
TEST_F(Apply, AnUnsoundFileSendsNothingAndARefusedStoreFails) {
  sim::SimServer& adapter = Serve();
  const std::string broken = folder.Write("broken.json", "{\"format\": \"k58ta-settings\"");
  const CliResult refused = Run(adapter, {"apply", broken, "--json"});
  EXPECT_EQ(refused.code, cli::kExitFileError);
  EXPECT_TRUE(adapter.Transcript().empty());

  sim::SimConfig noStore;
  noStore.faults.emplace_back("AT$S", sim::Fault::Action::Error);
  sim::SimServer& other = Serve(noStore);
  const std::string file = FileOf(other, {{"$A8", 1}});
  const CliResult result = Run(other, {"apply", file, "--json"});
  EXPECT_EQ(result.code, cli::kExitAdapterError);
  EXPECT_NE(result.err.find("refused AT$S"), std::string::npos) << result.err;
  const Json report = Json::parse(result.out);
  EXPECT_EQ(report["ok"], false);
  EXPECT_EQ(report["stored"], false);
  EXPECT_EQ(report["storeFailed"]["line"], "AT$S");
  EXPECT_EQ(report["storeFailed"]["kind"], "refused");
  EXPECT_EQ(report["error"]["kind"], "refused");
  EXPECT_EQ(report["dialogs"][1]["written"], true);
}

// A file from a 1.60 adapter with every setting away from the factory's,
// the third i-number included, applied twice to each firmware: the first run
// writes what that firmware can hold, the second finds nothing to change and
// hears nothing but the read-out. Before 1.40 the third i-number's bit is
// named as what the firmware cannot hold, and the comparison goes by the
// value it holds (7 → 3).
TEST_F(Apply, ASecondRunChangesNothingOnEveryFirmware) {
  sim::SimServer& source = Serve();
  Unfactory(source);
  source.WithAdapter([](sim::SimulatedAdapter& a) {
    for (const auto& [reg, value] :
         {std::pair{"$A22", "7"}, {"$B22", "5"}, {"$N22", "6"}, {"$A21", "3"}})
      EXPECT_TRUE(a.SetValue(reg, value)) << reg;
  });
  const std::string file = folder.File("from-1.60.json");
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);

  const struct {
    const char* version;
    std::map<std::string, std::pair<std::string, std::string>> cannotHold;  // file → held
  } cases[] = {
      {"1.00", {}},
      {"1.10", {}},
      {"1.20", {{"$A22", {"7", "3"}}, {"$B22", {"5", "1"}}, {"$N22", {"6", "2"}}}},
      {"1.30", {{"$A22", {"7", "3"}}, {"$B22", {"5", "1"}}, {"$N22", {"6", "2"}}}},
      {"1.40", {}},
      {"1.50", {}},
      {"1.60", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    sim::SimConfig config;
    config.version = c.version;
    sim::SimServer& adapter = Serve(config);
    const CliResult first = Run(adapter, {"--json", "apply", file});
    ASSERT_EQ(first.code, 0) << first.err;
    const Json applied = Json::parse(first.out);
    EXPECT_TRUE(applied["changed"].get<bool>());
    std::map<std::string, std::pair<std::string, std::string>> cannotHold;
    for (const Json& held : applied["firmwareCannotHold"])
      cannotHold[held["register"]] = {held["fileValue"], held["heldValue"]};
    EXPECT_EQ(cannotHold, c.cannotHold);
    const std::size_t backups = std::distance(std::filesystem::directory_iterator(backupFolder),
                                              std::filesystem::directory_iterator());

    adapter.ClearTranscript();
    const CliResult second = Run(adapter, {"--json", "apply", file});
    ASSERT_EQ(second.code, 0) << second.err;
    const Json again = Json::parse(second.out);
    EXPECT_FALSE(again["changed"].get<bool>());
    EXPECT_EQ(again["differences"], Json::array()) << again["differences"].dump();
    EXPECT_EQ(again["firmwareCannotHold"].size(), c.cannotHold.size());
    EXPECT_EQ(SetCommands(adapter), std::vector<std::string>{});
    // No backup either: the original settings are never pruned away.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(backupFolder),
                            std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(backups));
    EXPECT_EQ(Run(adapter, {"diff", file}).code, 0);
  }
}

}  // namespace
}  // namespace k58
