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

TEST_F(ResetAndClear, ClearingSendsTheWindowsLinesThenReadsBack) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;  // after the identification
    std::string said;
  } cases[] = {
      {{"charges", "--clear", "--yes"},
       {"AT\\C11", "AT\\C21", "AT\\C01", "AT\\Y0", "AT\\Y1", "AT\\Y2", "AT\\C00", "AT\\C10",
        "AT\\C20"},
       "accumulated charges cleared (TEL1, TEL2, data port)\n"},
      {{"log", "--clear", "--yes"}, {"AT%Z", "AT\\H0"}, "communication log cleared\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    sim::SimServer& adapter = Serve();
    adapter.ClearTranscript();
    const CliResult result = Run(adapter, c.args);
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(c.said)) << result.out;
    std::vector<std::string> heard = adapter.Transcript();
    ASSERT_GE(heard.size(), c.lines.size());
    EXPECT_EQ(std::vector<std::string>(heard.end() - c.lines.size(), heard.end()), c.lines);
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end() - c.lines.size(),
                            [](const std::string& line) { return line == "ATI3"; }));
  }

  // Read back as cleared.
  sim::SimServer& adapter = Serve();
  const Json charges = Json::parse(Run(adapter, {"charges", "--clear", "--yes", "--json"}).out);
  EXPECT_EQ(charges["total"], 0);
  EXPECT_EQ(charges["ports"]["tel1"]["accumulated"], 0);
  EXPECT_EQ(charges["ports"]["tel1"]["last"], 10) << "the last call's charge stays";
  const Json log = Json::parse(Run(adapter, {"log", "--clear", "--yes", "--json"}).out);
  EXPECT_TRUE(log["lines"].empty()) << log;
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

    for (const char* no : {"", "n\n", "no\n", "nein\n"}) {
      const CliResult declined = Asked(adapter, command, no);
      EXPECT_EQ(declined.code, 0) << no;
      EXPECT_NE(declined.err.find("[y/N] "), std::string::npos);
      EXPECT_NE(declined.err.find("not confirmed; nothing was sent"), std::string::npos);
    }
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
  } cases[] = {
      {{"reset", "--yes", "--no-backup", "--json"}, "AT&F"},
      {{"charges", "--clear", "--yes", "--json"}, "AT\\C21"},
      {{"log", "--clear", "--yes", "--json"}, "AT%Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    sim::SimConfig refusing;
    refusing.faults.emplace_back(c.refused, sim::Fault::Action::Error);
    sim::SimServer& adapter = Serve(refusing);
    adapter.ClearTranscript();
    const CliResult result = Run(adapter, c.args);
    EXPECT_EQ(result.code, cli::kExitAdapterError);
    EXPECT_EQ(result.err, "k58ta: the adapter refused " + c.refused + "\n");
    EXPECT_EQ(Json::parse(result.out)["error"]["kind"], "refused");
    EXPECT_EQ(adapter.Transcript().back(), c.refused);
  }
  EXPECT_FALSE(std::filesystem::exists(backupFolder)) << "--no-backup kept one";
}

}  // namespace
}  // namespace k58
