// k58ta reset, charges --clear and log --clear against simulated adapters:
// the lines the windows send for 初期値に戻す and クリア, the backup before a
// reset, and the question (or --yes) before any of it.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliPtyRig.h"
#include "settings/AutoBackups.h"

namespace k58 {
namespace {

using Json = nlohmann::ordered_json;
using test::CliResult;

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ResetAndClear : public test::CliPtyRig {
 protected:
  // k58ta with standard input a terminal that answers `answer`, or (nullopt)
  // not a terminal at all.
  CliResult Asked(sim::SimServer& adapter, std::vector<std::string> args,
                  std::optional<std::string> answer) {
    args.insert(args.begin(), {"--device", adapter.SlavePath()});
    FastForwardClock clock;
    TermiosDevice termios;
    QuietSkippingDevice device(termios, clock);
    std::istringstream in(answer.value_or(""));
    std::ostringstream out;
    std::ostringstream err;
    cli::CliSystem system{device, clock, out, err};
    system.comPortFile = "/nonexistent/COMPORT.DAT";
    system.backupFolder = backupFolder;
    system.in = &in;
    system.interactive = answer.has_value();
    const int code = cli::RunCli(args, system);
    test::KeepJsonDocument(args, code, out.str());
    return {code, out.str(), err.str()};
  }
};

TEST_F(ResetAndClear, ResetKeepsTheSettingsThenSendsATandFAndReadsAgain) {
  sim::SimServer& adapter = Serve();
  adapter.ClearTranscript();
  ASSERT_EQ(Run(adapter, {"show"}).code, 0);
  const std::vector<std::string> readOut = adapter.Transcript();
  Unfactory(adapter);
  const SettingsImage before = ReadBack(adapter);
  adapter.ClearTranscript();

  const CliResult result = Run(adapter, {"reset", "--yes", "--json"});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The read-out for the backup, the reset, the identification and the
  // read-out again: nothing else.
  std::vector<std::string> expected = readOut;
  expected.push_back("AT&F");
  expected.insert(expected.end(), readOut.begin(), readOut.end());
  EXPECT_EQ(adapter.Transcript(), expected);

  const Json report = Json::parse(result.out);
  EXPECT_EQ(report["reset"], true);
  EXPECT_EQ(report["firmware"], "1.60");
  std::vector<BackupListing> kept;
  std::string error;
  ASSERT_TRUE(AutoBackups(backupFolder).List(kept, error)) << error;
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].reason, "defaults");
  EXPECT_EQ(report["automaticBackup"], kept[0].path);
  Backup backup;
  ASSERT_EQ(ReadBackup(test::TempFolder::Read(kept[0].path), SettingsImage(), backup),
            std::nullopt);
  test::ExpectSameSettings(backup.image, before);
  EXPECT_EQ(ReadBack(adapter).Int("$A8"), 0) << "the factory value is back";
}

// What a clear erases is read first and said; the clear itself sends the
// windows' lines, and what is left is read back.
TEST_F(ResetAndClear, ClearingReadsFirstThenSendsTheWindowsLinesThenReadsBack) {
  const std::vector<std::string> reads = {"AT\\Y0",  "AT\\Y1",  "AT\\Y2",
                                            "AT\\C00", "AT\\C10", "AT\\C20"};
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;  // after the identification
    std::string said;
  } cases[] = {
      {{"charges", "--clear", "--yes"},
       Joined(reads, Joined({"AT\\C11", "AT\\C21", "AT\\C01"}, reads)),
       "accumulated charges cleared (TEL1, TEL2, data port)\n"},
      {{"log", "--clear", "--yes"}, {"AT\\H0", "AT%Z", "AT\\H0"}, "communication log cleared\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    sim::SimServer& adapter = Serve();
    adapter.ClearTranscript();
    const CliResult result = Run(adapter, c.args);
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("before the clear (")) << result.out;
    EXPECT_NE(result.out.find(c.said + "after the clear ("), std::string::npos) << result.out;
    std::vector<std::string> heard = adapter.Transcript();
    ASSERT_GE(heard.size(), c.lines.size());
    EXPECT_EQ(std::vector<std::string>(heard.end() - c.lines.size(), heard.end()), c.lines);
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end() - c.lines.size(),
                            [](const std::string& line) { return line == "ATI3"; }));
  }

  // What was cleared, and what is left.
  sim::SimServer& adapter = Serve();
  const Json before = Json::parse(Run(adapter, {"charges", "--json"}).out);
  const CliResult cleared = Run(adapter, {"charges", "--clear", "--yes", "--json"});
  ASSERT_EQ(cleared.code, 0) << cleared.err;
  const Json charges = Json::parse(cleared.out);
  EXPECT_EQ(charges["cleared"]["ports"], before["ports"]);
  EXPECT_EQ(charges["cleared"]["total"], before["total"]);
  EXPECT_GT(charges["cleared"]["total"].get<int>(), 0);
  EXPECT_EQ(charges["clearedPorts"], Json::parse(R"(["tel1", "tel2", "data"])"));
  EXPECT_TRUE(charges["error"].is_null());
  EXPECT_EQ(charges["total"], 0);
  EXPECT_EQ(charges["ports"]["tel1"]["accumulated"], 0);
  EXPECT_EQ(charges["ports"]["tel1"]["last"], 10) << "the last call's charge stays";
  EXPECT_EQ(charges["adapter"]["device"], adapter.SlavePath());
  EXPECT_LE(DateFromIso(charges["cleared"]["date"].get<std::string>()),
            DateFromIso(charges["date"].get<std::string>()));

  const std::vector<std::string> records = Json::parse(Run(adapter, {"log", "--json"}).out)["lines"];
  ASSERT_FALSE(records.empty());
  const Json log = Json::parse(Run(adapter, {"log", "--clear", "--yes", "--json"}).out);
  EXPECT_EQ(log["cleared"]["lines"], Json(records));
  EXPECT_EQ(log["erased"], true);
  EXPECT_TRUE(log["lines"].empty()) << log;
  // Nothing more to clear: the next clear has nothing to say it erased.
  EXPECT_TRUE(Json::parse(Run(adapter, {"log", "--clear", "--yes", "--json"}).out)["cleared"]["lines"].empty());
}

// Nothing is sent, nor the port opened, until the change is confirmed.
TEST_F(ResetAndClear, EachAsksOnATerminalAndElsewhereNeedsYes) {
  const std::vector<std::vector<std::string>> commands = {
      {"reset"}, {"charges", "--clear"}, {"log", "--clear"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    sim::SimServer& adapter = Serve();
    adapter.ClearTranscript();

    const CliResult script = Asked(adapter, command, std::nullopt);
    EXPECT_EQ(script.code, cli::kExitUsage);
    EXPECT_NE(script.err.find(command[0] + " changes the adapter for good: give --yes"),
              std::string::npos)
        << script.err;
    std::vector<std::string> withJson = command;
    withJson.push_back("--json");
    const CliResult scriptJson = Asked(adapter, withJson, std::nullopt);
    EXPECT_EQ(Json::parse(scriptJson.out)["error"]["kind"], "usage");

    // A no has its own exit status, apart from a run that went through.
    for (const char* no : {"", "n\n", "no\n", "nein\n"}) {
      const CliResult declined = Asked(adapter, command, no);
      EXPECT_EQ(declined.code, cli::kExitDeclined) << no;
      EXPECT_NE(declined.err.find("[y/N] "), std::string::npos);
      EXPECT_NE(declined.err.find("not confirmed; nothing was sent"), std::string::npos);
    }
    const CliResult declinedJson = Asked(adapter, withJson, "n\n");
    EXPECT_EQ(declinedJson.code, cli::kExitDeclined);
    EXPECT_EQ(Json::parse(declinedJson.out)["error"]["kind"], "declined");
    EXPECT_TRUE(adapter.Transcript().empty());

    const CliResult confirmed = Asked(adapter, command, " Yes \n");
    EXPECT_EQ(confirmed.code, 0) << confirmed.err;
    EXPECT_FALSE(SetCommands(adapter).empty());
  }
}

// A reset or clear the adapter refuses says so with its kind; nothing
// further is sent.
TEST_F(ResetAndClear, ARefusedLineFailsWithItsKind) {
  const struct {
    std::vector<std::string> args;
    std::string refused;
    std::string cleared;  // what a clear had done by then
  } cases[] = {
      {{"reset", "--yes", "--no-backup", "--json"}, "AT&F", ""},
      {{"charges", "--clear", "--yes", "--json"}, "AT\\C21", "; already cleared: TEL1"},
      {{"log", "--clear", "--yes", "--json"}, "AT%Z", "; already cleared: nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    sim::SimConfig refusing;
    refusing.faults.emplace_back(c.refused, sim::Fault::Action::Error);
    sim::SimServer& adapter = Serve(refusing);
    adapter.ClearTranscript();
    const CliResult result = Run(adapter, c.args);
    EXPECT_EQ(result.code, cli::kExitAdapterError);
    EXPECT_EQ(result.err, "k58ta: the adapter refused " + c.refused + c.cleared + "\n");
    const Json document = Json::parse(result.out);
    EXPECT_EQ(document["error"]["kind"], "refused");
    // The reading before the clear is kept in the document all the same.
    if (!c.cleared.empty()) {
      EXPECT_FALSE(document["cleared"].is_null()) << document;
    }
    EXPECT_EQ(adapter.Transcript().back(), c.refused);
  }
  EXPECT_FALSE(std::filesystem::exists(backupFolder)) << "--no-backup kept one";
}

}  // namespace
}  // namespace k58
