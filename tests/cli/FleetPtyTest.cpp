// One machine, several adapters, and scripts that read k58ta's answers: the
// automatic backups of adapters restored at once, the first backup format,
// and the JSON document of every command.
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "CliPtyRig.h"
#include "settings/AutoBackups.h"

namespace k58 {
namespace {

using Json = nlohmann::ordered_json;
using test::CliResult;
using test::ExpectSameSettings;

// Runs k58ta commands through the rig against simulated adapters that Serve() hands out, then
// checks exit codes, standard error, the parsed JSON and the files left behind. Each test first
// makes a settings file with backup on one adapter and restores it to another, so that first
// backup is asserted: without its file nothing later means anything. Automatic backups land in
// backupFolder, and Kept reads them back through the program's own listing. In the test of all
// commands the steps share one adapter and build on what earlier steps wrote, so their order is
// part of the test.
class Fleet : public test::CliPtyRig {};

// A failed listing is reported with its message but does not end the test; the caller gets
// whatever List had put in the vector, so it asserts the count before looping.
std::vector<BackupListing> Kept(const std::string& folder) {
  std::vector<BackupListing> kept;
  std::string error;
  EXPECT_TRUE(AutoBackups(folder).List(kept, error)) << error;
  return kept;
}

// Six adapters, each set its own way, restored from one file at the same
// moment (in the same second, too): each keeps a backup of its own settings.
TEST_F(Fleet, SixRestoresAtOnceLeaveSixBackupsEachWithItsOwnAdaptersSettings) {
  constexpr int kAdapters = 6;
  const std::string standard = folder.File("standard.json");
  // A seventh adapter supplies the file. Its plain backup must add nothing to the automatic
  // backups, or the count below would not be six.
  ASSERT_EQ(Run(Serve(), {"backup", standard}).code, 0);
  std::vector<sim::SimServer*> adapters;
  for (int i = 0; i < kAdapters; ++i) {
    sim::SimServer& adapter = Serve();
    adapter.WithAdapter([i](sim::SimulatedAdapter& a) {
      // Adapter i gets 0312345 followed by i, so 03123450 to 03123455; the last digit later tells
      // whose settings a backup holds.
      EXPECT_TRUE(a.SetValue("$E1", "0312345" + std::to_string(i)));
    });
    // The address is used after further Serve() calls, so the test counts on the rig to keep each
    // server in place until the end.
    adapters.push_back(&adapter);
  }
  // Full size before any thread starts: thread i writes element i alone, and nothing grows the
  // vector while they run.
  std::vector<CliResult> results(kAdapters);
  std::vector<std::thread> runs;
  // The index is captured by value because the loop goes on changing it; the rest is captured by
  // reference and outlives the threads, which are joined below.
  for (int i = 0; i < kAdapters; ++i)
    runs.emplace_back([&, i] { results[i] = Run(*adapters[i], {"restore", standard}); });
  // The join makes each thread's result visible here, and a std::thread destroyed while still
  // joinable would end the program.
  for (std::thread& run : runs) run.join();

  for (int i = 0; i < kAdapters; ++i) EXPECT_EQ(results[i].code, 0) << results[i].err;
  const std::vector<BackupListing> kept = Kept(backupFolder);
  // Restores within one second must not share a file name: one backup written over another would
  // leave fewer than six.
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(kAdapters));
  std::set<std::string> devices;
  for (const BackupListing& listing : kept) {
    Backup backup;
    ASSERT_EQ(ReadBackup(test::TempFolder::Read(listing.path), SettingsImage(), backup),
              std::nullopt);
    // The device path recorded in the file leads back to the adapter, and its index is the digit
    // that adapter's $E1 was given: a file naming adapter 4 must hold 03123454.
    const auto own = std::find_if(adapters.begin(), adapters.end(), [&](sim::SimServer* a) {
      return a->SlavePath() == backup.adapter.device;
    });
    // Has to stop the test when nothing matches: own would then be end(), and the check of $E1
    // would look for the digit 6, which no adapter has.
    ASSERT_NE(own, adapters.end()) << listing.path << " names " << backup.adapter.device;
    devices.insert(backup.adapter.device);
    EXPECT_EQ(backup.image.Text("$E1"), "0312345" + std::to_string(own - adapters.begin()))
        << listing.path;
    EXPECT_EQ(listing.adapter, AdapterKey(backup.adapter));
  }
  // The set drops repeats. Two backups of one adapter and none of another would still be six
  // files, but only five devices.
  EXPECT_EQ(devices.size(), static_cast<std::size_t>(kAdapters));
}

// Backups written before the adapter was recorded restore as they did.
TEST_F(Fleet, AVersionOneFileStillRestores) {
  sim::SimServer& source = Serve();
  Unfactory(source);
  const std::string file = folder.File("old.json");
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);
  // A present backup is turned into a version 1 file by changing its number and dropping the
  // adapter object, so the entries stay as the program wrote them.
  Json old = Json::parse(test::TempFolder::Read(file));
  old["version"] = 1;
  old.erase("adapter");
  // A negative offset with a half hour and no colon: losing the sign or the minutes would show in
  // the date checked below.
  old["date"] = "2024-06-30T23:59:59-0130";
  folder.Write("old.json", old.dump(2));

  sim::SimServer& target = Serve();
  const CliResult restore = Run(target, {"restore", file, "--json"});
  ASSERT_EQ(restore.code, 0) << restore.err;
  const Json report = Json::parse(restore.out);
  EXPECT_EQ(report["backupOf"]["formatVersion"], 1);
  // The file's offset, written the way every date of a document is.
  EXPECT_EQ(report["backupOf"]["date"], "2024-06-30T23:59:59-01:30");
  // The key has to be there with null as its value, since operator[] on a const Json does not add
  // a missing one.
  EXPECT_TRUE(report["backupOf"]["adapter"]["device"].is_null());
  ExpectSameSettings(ReadBack(target), ReadBack(source));
}

// Each command's one document on standard output, nothing on standard error,
// and the exit codes of the text form; in the order a script would run them.
TEST_F(Fleet, EveryCommandAnswersWithOneJsonDocument) {
  sim::SimServer& adapter = Serve();
  const std::string same = folder.File("same.json");
  const std::string other = folder.File("other.json");
  // The closing brace is missing, so the file does not parse; it is used after the steps, for the
  // error document.
  const std::string broken = folder.Write("broken.json", "{\"format\": \"k58ta-settings\"");
  {
    sim::SimServer& source = Serve();
    // One register set on a second adapter gives other.json the single difference that the diff
    // step expects.
    source.WithAdapter([](sim::SimulatedAdapter& a) { a.SetValue("$A8", "1"); });
    ASSERT_EQ(Run(source, {"backup", other}).code, 0);
  }
  const auto own = [&](const Json& adapterJson) {
    EXPECT_EQ(adapterJson["device"], adapter.SlavePath());
  };
  // Arguments, expected exit code and a check of the parsed document. The rows run in order on one
  // adapter: diff against other.json finds a difference before the restore and none after it.
  const struct {
    std::vector<std::string> args;
    int code;
    std::function<void(const Json&)> check;
  } steps[] = {
      {{"info", "--json"},
       0,
       [&](const Json& j) {
         EXPECT_EQ(j["version"], "ROM Version V1.60");
         EXPECT_EQ(j["firmware"], "1.60");
         EXPECT_EQ(j["productName"], "QNT MILTO K-58TA");
         EXPECT_EQ(j["k58ta"], cli::kProgramVersion);
         own(j["adapter"]);
       }},
      {{"charges", "--json"},
       0,
       [&](const Json& j) {
         own(j["adapter"]);
         EXPECT_TRUE(DateFromIso(j["date"].get<std::string>())) << j["date"];
         EXPECT_EQ(j["ports"]["tel1"]["port"], "ＴＥＬ１ポート");
         EXPECT_EQ(j["ports"]["tel1"]["last"], 10);
         EXPECT_EQ(j["ports"]["data"]["accumulated"], 520);
         // The data port's 520 is part of this sum, which leaves 1500 for the two telephone ports.
         EXPECT_EQ(j["total"], 2020);
       }},
      {{"log", "--json"},
       0,
       [&](const Json& j) {
         own(j["adapter"]);
         EXPECT_TRUE(DateFromIso(j["date"].get<std::string>())) << j["date"];
         // A failed ASSERT leaves this lambda, not the test, so the loop goes on to the next step;
         // it keeps the index below off an empty array.
         ASSERT_EQ(j["lines"].size(), 4u);
         EXPECT_TRUE(j["lines"][0].get<std::string>().starts_with("01 12/01 09:15:02 TEL1 OUT"));
       }},
      {{"show", "--json"},
       0,
       [](const Json& j) {
         EXPECT_EQ(j["firmware"], "1.60");
         EXPECT_EQ(j["entries"].size(), EntryPlaces().size());
       }},
      {{"backup", same, "--json"},
       0,
       [&](const Json& j) {
         EXPECT_EQ(j["file"], same);
         EXPECT_GT(j["entryCount"].get<int>(), 100);
         EXPECT_EQ(j["restorable"], true);
         EXPECT_TRUE(j["error"].is_null());
         own(j["adapter"]);
       }},
      {{"diff", same, "--json"},
       0,
       [](const Json& j) {
         EXPECT_EQ(j["same"], true);
         EXPECT_TRUE(j["differences"].empty());
       }},
      {{"--json", "diff", other},
       1,
       [](const Json& j) {
         // Exit code 1 stands for a difference found, not for a failure. This row also puts --json
         // ahead of the command, which must work the same.
         EXPECT_EQ(j["same"], false);
         ASSERT_EQ(j["differences"].size(), 1u);
         EXPECT_EQ(j["differences"][0]["register"], "$A8");
         EXPECT_EQ(j["differences"][0]["setting"], "ＴＥＬ１ポート設定 呼出信号設定");
         EXPECT_EQ(j["differences"][0]["adapterValue"], "0 (呼出信号１)");
         EXPECT_EQ(j["differences"][0]["fileValue"], "1 (呼出信号２)");
       }},
      {{"restore", other, "--dry-run", "--json"},
       0,
       [](const Json& j) {
         // In a dry run the dialogs list the lines under sent although linesSent stays 0, and no
         // automatic backup is made.
         EXPECT_EQ(j["dryRun"], true);
         EXPECT_EQ(j["linesSent"], 0);
         EXPECT_TRUE(j["automaticBackup"].is_null());
         EXPECT_FALSE(j["dialogs"][0]["sent"].empty());
       }},
      {{"restore", other, "--json"},
       0,
       [&](const Json& j) {
         EXPECT_EQ(j["ok"], true);
         EXPECT_TRUE(j["error"].is_null());
         EXPECT_GT(j["linesSent"].get<int>(), 0);
         EXPECT_EQ(j["dialogs"][0]["dialog"], "ポート共通設定");
         EXPECT_EQ(j["dialogs"][0]["written"], true);
         EXPECT_TRUE(j["dialogs"][0]["refused"].is_null());
         EXPECT_TRUE(j["dialogs"][0]["skipped"].empty());
         // Asserted because get<std::string>() below throws on null.
         ASSERT_TRUE(j["automaticBackup"].is_string());
         EXPECT_TRUE(std::filesystem::exists(j["automaticBackup"].get<std::string>()));
       }},
      {{"diff", other, "--json"}, 0, [](const Json& j) { EXPECT_EQ(j["same"], true); }},
      {{"backups", "--json"},
       0,
       [&](const Json& j) {
         EXPECT_EQ(j["folder"], backupFolder);
         // The one entry comes from the real restore; the backup command and the dry run before it
         // added none.
         ASSERT_EQ(j["backups"].size(), 1u);
         EXPECT_EQ(j["backups"][0]["reason"], "restore");
         own(j["backups"][0]["adapter"]);
       }},
      {{"store", "--json"}, 0, [](const Json& j) { EXPECT_EQ(j["stored"], true); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::PrintToString(step.args));
    // The same in either language: the dialogs' words are Japanese in both.
    const CliResult result = Run(adapter, step.args, cli::Language::Japanese);
    EXPECT_EQ(result.code, step.code) << result.err;
    EXPECT_EQ(result.err, "");
    Json json;
    // Parse throws on text after the first value too, so this also proves that standard output
    // holds one document and no more.
    ASSERT_NO_THROW(json = Json::parse(result.out)) << result.out;
    step.check(json);
  }

  // Errors go to standard error with the text form's exit codes, and to
  // standard output as the error document alone, nothing half-made.
  const std::size_t heard = adapter.Transcript().size();
  const CliResult refused = Run(adapter, {"restore", broken, "--json"});
  EXPECT_EQ(refused.code, cli::kExitFileError);
  EXPECT_NE(refused.err.find("nothing was sent"), std::string::npos) << refused.err;
  // The transcript has not grown since its size was taken, so the file was turned down before any
  // line went to the adapter.
  EXPECT_EQ(adapter.Transcript().size(), heard);
  const Json unsound = Json::parse(refused.out);
  EXPECT_EQ(unsound["error"]["exitStatus"], cli::kExitFileError);
  EXPECT_EQ(unsound["error"]["kind"], "file");
  // Standard error is the document's message with the program's prefix and a newline, so both
  // forms must say the same.
  EXPECT_EQ("k58ta: " + unsound["error"]["message"].get<std::string>() + "\n", refused.err);
  sim::SimConfig failing;
  failing.faults.emplace_back("AT$S", sim::Fault::Action::Error);
  const CliResult notStored = Run(Serve(failing), {"store", "--json"});
  EXPECT_EQ(notStored.code, cli::kExitAdapterError);
  EXPECT_EQ(notStored.err, "k58ta: the adapter refused AT$S\n");
  // Compares the whole document, so a stray field of a half-made result beside the error would
  // fail.
  EXPECT_EQ(Json::parse(notStored.out),
            Json::parse(R"({"error": {"exitStatus": 5, "kind": "refused",
                                      "message": "the adapter refused AT$S"}})"));
}

// A refused line stops the restore; the document still says what was sent.
TEST_F(Fleet, ARefusedRestoreStillSaysWhatWasSent) {
  sim::SimServer& source = Serve();
  Unfactory(source);
  const std::string file = folder.File("k58ta.json");
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);
  sim::SimConfig refusing;
  // The value is left open with a star, and the checks below likewise look no further than AT$B8=.
  refusing.faults.emplace_back("AT$B8=*", sim::Fault::Action::Error);
  const CliResult result = Run(Serve(refusing), {"restore", file, "--json"});
  EXPECT_EQ(result.code, cli::kExitAdapterError);
  EXPECT_NE(result.err.find("refused AT$B8="), std::string::npos) << result.err;
  const Json report = Json::parse(result.out);
  EXPECT_EQ(report["ok"], false);
  EXPECT_GT(report["linesSent"].get<int>(), 0);
  EXPECT_EQ(report["error"]["exitStatus"], cli::kExitAdapterError);
  EXPECT_EQ(report["error"]["kind"], "refused");
  bool stopped = false;
  // Dialogs before the refused one are checked for having no failure; those after it must also be
  // unwritten, which shows that the restore stopped there.
  for (const Json& dialog : report["dialogs"]) {
    if (dialog["refused"].is_string()) {
      stopped = true;
      EXPECT_TRUE(dialog["refused"].get<std::string>().starts_with("AT$B8=")) << dialog;
      EXPECT_EQ(dialog["failed"]["line"], dialog["refused"]) << dialog;
      EXPECT_EQ(dialog["failed"]["kind"], "refused") << dialog;
      // The refused line counts as sent, and it is the last one: nothing of this dialog follows
      // it.
      EXPECT_EQ(dialog["sent"].back(), dialog["refused"]) << dialog;
    } else {
      EXPECT_TRUE(dialog["failed"].is_null()) << dialog;
      if (stopped) {
        EXPECT_EQ(dialog["written"], false) << dialog;
      }
    }
  }
  // Without this, a report with no refused dialog at all would pass the loop.
  EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace k58
