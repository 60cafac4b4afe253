// What k58ta charges and log read goes into the adapter's history, the
// reading before a clear marked so; k58ta history sums the months from it and
// lists the log's records, kept once.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "ScriptedAdapter.h"
#include "history/HistoryFiles.h"
#include "startup/TempDir.h"
#include "support/ScopedEnv.h"

namespace k58 {
namespace {

using Json = nlohmann::ordered_json;

// Japan time, as the adapter's office keeps it.
std::tm Japan(int year, int month, int day, int hour, int minute, int second) {
  // The braces zero the fields not set below, among them tm_wday, tm_yday and tm_isdst.
  std::tm time{};
  // tm_year counts from 1900 and tm_mon from 0, so January 2026 is stored as 126 and 0.
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  // Seconds east of UTC: 32400, which is the +09:00 seen in the dates the tests expect.
  time.tm_gmtoff = 9 * 3600;
  return time;
}

// One scripted adapter and one state folder last through a test, so successive commands build up a
// history as separate calls by a user would. At runs a command at a chosen moment; History runs
// the history command over what the earlier ones kept.
class HistoryCommand : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so TZ is already set when tzset makes the C
  // library take it in.
  HistoryCommand() { ::tzset(); }
  ~HistoryCommand() override { ::tzset(); }

  // The moment is copied into the clock handed to the run, so the command gets the same time
  // however often it asks.
  test::CliResult At(const std::tm& when, const std::vector<std::string>& args) {
    return test::RunK58ta(args, far.device, far.clock, cli::Language::English, false, "", backups,
                          NineUarts(), [when] { return when; });
  }
  test::CliResult History(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"history"};
    all.insert(all.end(), args.begin(), args.end());
    // Later than every reading these tests make, the last of which is on 1 February.
    return At(Japan(2026, 3, 1, 0, 0, 0), all);
  }

  ScopedEnv zone{"TZ", "Asia/Tokyo"};
  TempDir dir;
  // Must stay below dir, whose File it calls, as members are initialised in order of declaration.
  // The history files are expected in the folder history beside this one.
  std::string backups = dir.File("state/k58ta/backups");
  test::ScriptedAdapter far;
};

TEST_F(HistoryCommand, MonthsComeFromEveryReadingAcrossAClearAtTheMonthsEnd) {
  // Port 0 is data, 1 is TEL1 and 2 is TEL2; the last argument is the accumulated amount, from
  // which the months are worked out.
  far.adapter.SetCharges(0, "0", "0");
  far.adapter.SetCharges(1, "20", "500");
  far.adapter.SetCharges(2, "0", "0");
  ASSERT_EQ(At(Japan(2026, 1, 10, 9, 0, 0), {"charges"}).code, 0);
  far.adapter.SetCharges(1, "30", "800");
  far.adapter.SetCharges(0, "5", "40");
  // The office clears at the end of the month, a minute before midnight.
  const test::CliResult cleared = At(Japan(2026, 1, 31, 23, 59, 0), {"charges", "--clear", "--yes", "--json"});
  ASSERT_EQ(cleared.code, 0) << cleared.err;
  EXPECT_EQ(cleared.err, "");
  const Json kept = Json::parse(cleared.out)["history"];
  EXPECT_TRUE(kept["kept"].get<bool>());
  // The file bears the adapter's key, the same ttyS0 that the CSV puts in its first column.
  EXPECT_EQ(kept["file"], dir.File("state/k58ta/history/ttyS0.sqlite"));
  far.adapter.SetCharges(1, "70", "70");
  // Half a minute into February. The 70 is counted whole, not set against January's 800, because
  // the clear lies between them.
  ASSERT_EQ(At(Japan(2026, 2, 1, 0, 0, 30), {"charges"}).code, 0);

  const test::CliResult json = History({"--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  // Accumulated amounts are not added up: TEL1 read 500 and then 800, so January is 800, not 1300.
  // Two commands make three January readings, as the clearing run accounts for two of them.
  const Json months = Json::parse(json.out)["histories"][0]["months"];
  EXPECT_EQ(months, Json::parse(R"([
    {"month": "2026-01", "tel1": 800, "tel2": 0, "data": 40, "total": 840, "readings": 3},
    {"month": "2026-02", "tel1": 70, "tel2": 0, "data": 0, "total": 70, "readings": 1}])"));
  const test::CliResult csv = History({"--csv"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  // Compared whole: rows end in CR LF, the header's too, and the amounts are those of the JSON
  // form.
  EXPECT_EQ(csv.out,
            "adapter,month,tel1,tel2,data,total,readings\r\n"
            "ttyS0,2026-01,800,0,40,840,3\r\n"
            "ttyS0,2026-02,70,0,0,70,1\r\n");
  const test::CliResult text = History({});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("2026-02"), std::string::npos) << text.out;
}

// The same log line read twice must stay one record with a later lastSeen. The log is read with
// two lines, read again with a third and cleared, then read with a fourth, so each way a record
// can come in is covered.
TEST_F(HistoryCommand, LogRecordsAreKeptOnceAndTheReadingBeforeAClearIsMarked) {
  far.adapter.SetCallLog({"01 01/10 09:00 TEL1 OUT 0312345678", "02 01/10 10:00 TEL2 IN"});
  ASSERT_EQ(At(Japan(2026, 1, 10, 12, 0, 0), {"log"}).code, 0);
  far.adapter.SetCallLog({"01 01/10 09:00 TEL1 OUT 0312345678", "02 01/10 10:00 TEL2 IN",
                          "03 01/11 08:00 DATA OUT"});
  const test::CliResult cleared = At(Japan(2026, 1, 11, 12, 0, 0), {"log", "--clear", "--yes"});
  ASSERT_EQ(cleared.code, 0) << cleared.err;
  EXPECT_TRUE(far.adapter.CallLog().empty());
  // The comma and the quotation marks are there for the CSV check at the end.
  far.adapter.SetCallLog({"04 01/12 08:00 TEL1 IN, \"x\""});
  ASSERT_EQ(At(Japan(2026, 1, 12, 12, 0, 0), {"log"}).code, 0);

  const test::CliResult json = History({"--log", "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  // Records 01 and 02 were in both of the first two readings, so their two times differ; 03 and 04
  // were read once each, so theirs are equal.
  EXPECT_EQ(Json::parse(json.out)["histories"][0]["records"], Json::parse(R"([
    {"text": "01 01/10 09:00 TEL1 OUT 0312345678", "firstSeen": "2026-01-10T12:00:00+09:00",
     "lastSeen": "2026-01-11T12:00:00+09:00"},
    {"text": "02 01/10 10:00 TEL2 IN", "firstSeen": "2026-01-10T12:00:00+09:00",
     "lastSeen": "2026-01-11T12:00:00+09:00"},
    {"text": "03 01/11 08:00 DATA OUT", "firstSeen": "2026-01-11T12:00:00+09:00",
     "lastSeen": "2026-01-11T12:00:00+09:00"},
    {"text": "04 01/12 08:00 TEL1 IN, \"x\"", "firstSeen": "2026-01-12T12:00:00+09:00",
     "lastSeen": "2026-01-12T12:00:00+09:00"}])"));
  const test::CliResult csv = History({"--log", "--csv"});
  // A field with a comma or quotation marks is enclosed in quotation marks and its own are
  // doubled, so "x" becomes ""x"".
  EXPECT_TRUE(csv.out.ends_with(
      "ttyS0,2026-01-12T12:00:00+09:00,2026-01-12T12:00:00+09:00,\"04 01/12 08:00 TEL1 IN, "
      "\"\"x\"\"\"\r\n"))
      << csv.out;
}

TEST_F(HistoryCommand, AStateFolderThatCannotBeWrittenNeverStopsAReadingOrAClear) {
  // A plain file where the folder should be makes creating anything below it fail, even for root,
  // whom permission bits would not stop.
  TempDir::Write(dir.File("state"), "a file, not a folder");
  const test::CliResult cleared =
      At(Japan(2026, 1, 10, 9, 0, 0), {"charges", "--clear", "--yes", "--json"});
  ASSERT_EQ(cleared.code, 0) << cleared.err;
  const Json document = Json::parse(cleared.out);
  // With no history kept, this document has to carry the reading from before the clear: 1200 here,
  // while the adapter itself answers 0 afterwards.
  EXPECT_EQ(document["cleared"]["ports"]["tel1"]["accumulated"], 1200);
  EXPECT_FALSE(document["history"]["kept"].get<bool>());
  EXPECT_NE(cleared.err.find("not kept in the history"), std::string::npos) << cleared.err;
  EXPECT_EQ(far.adapter.AccumulatedCharge(1), "0");

  const test::CliResult log = At(Japan(2026, 1, 10, 9, 0, 0), {"log"});
  ASSERT_EQ(log.code, 0) << log.err;
  EXPECT_NE(log.out.find(far.adapter.CallLog().front().substr(0, 10)), std::string::npos);
  EXPECT_NE(log.err.find(dir.File("state")), std::string::npos) << log.err;
}

TEST_F(HistoryCommand, SeveralAdaptersAreNamedByKeyOrTakenAll) {
  ASSERT_EQ(At(Japan(2026, 1, 10, 9, 0, 0), {"charges"}).code, 0);
  // The second history is written directly through a Keeper into the same folder, with no adapter
  // behind it.
  const history::Keeper other(dir.File("state/k58ta/history"), [] { return Japan(2026, 1, 5, 0, 0, 0); },
                              Language::English);
  ASSERT_TRUE(other.Keep({0, "rfc2217://ta-osaka:2217", "", "rfc2217://ta-osaka:2217"},
                         {{"2026-01-05T00:00:00+09:00", {"0", "0", "0"}, {"7", "8", "9"}, 0}}, {})
                  .kept);
  // Two histories and no choice between them is a usage fault, and the message names the option
  // that settles it.
  const test::CliResult ambiguous = History({});
  EXPECT_EQ(ambiguous.code, 2);
  EXPECT_NE(ambiguous.err.find("--adapter"), std::string::npos) << ambiguous.err;
  // A key with path parts in it is a usage fault, exit code 2; a well-formed key that has no
  // history gives 6.
  EXPECT_EQ(History({"--adapter", "../../etc/passwd"}).code, 2);
  EXPECT_EQ(History({"--adapter", "nosuch", "--json"}).code, 6);

  const test::CliResult all = History({"--all", "--json"});
  ASSERT_EQ(all.code, 0) << all.err;
  const Json histories = Json::parse(all.out)["histories"];
  ASSERT_EQ(histories.size(), 2u);
  // The key drops the scheme and turns the hyphen and the colon into underscores. It comes first
  // although ttyS0 was kept before it, in keeping with an order by key.
  EXPECT_EQ(histories[0]["adapter"], "ta_osaka_2217");
  // 7 + 8 + 9: the first reading in a history counts whole.
  EXPECT_EQ(histories[0]["months"][0]["total"], 24);
  EXPECT_EQ(histories[1]["adapter"], "ttyS0");
  const test::CliResult one = History({"--adapter", "ttyS0", "--json"});
  ASSERT_EQ(one.code, 0) << one.err;
  // What the scripted adapter holds at the start for data, TEL1 and TEL2.
  EXPECT_EQ(Json::parse(one.out)["histories"][0]["months"][0]["total"], 520 + 1200 + 300);
  EXPECT_EQ(History({"--json", "--csv"}).code, 2);
}

TEST_F(HistoryCommand, ShowGathersTheChargesTheLogAndTheMonthsInItsOneSession) {
  far.adapter.SetCharges(1, "20", "500");
  ASSERT_EQ(At(Japan(2026, 1, 10, 9, 0, 0), {"charges"}).code, 0);
  far.adapter.SetCharges(1, "30", "650");
  // Lines() runs on over all commands of the test, so each run's share is cut out by position: the
  // plain show starts here, the full one showLines later.
  const std::size_t before = far.device.Lines().size();
  const test::CliResult plain = At(Japan(2026, 1, 20, 9, 0, 0), {"show", "--json"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  const std::vector<std::string> shown(far.device.Lines().begin() + static_cast<long>(before),
                                       far.device.Lines().end());
  const std::size_t showLines = shown.size();
  const test::CliResult all =
      At(Japan(2026, 1, 20, 9, 0, 0), {"show", "--charges", "--log", "--history", "--json"});
  ASSERT_EQ(all.code, 0) << all.err;
  const std::vector<std::string> lines(far.device.Lines().begin() + static_cast<long>(before + showLines),
                                       far.device.Lines().end());
  // The show's lines once (one identification), then the six charge
  // queries and the log's.
  ASSERT_EQ(lines.size(), showLines + 7);
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), lines.begin()));
  EXPECT_EQ(lines.back(), "AT\\H0");
  Json document = Json::parse(all.out);
  EXPECT_EQ(document["entries"], Json::parse(plain.out)["entries"]);
  EXPECT_EQ(document["charges"]["ports"]["tel1"]["accumulated"], 650);
  EXPECT_EQ(document["log"]["lines"].size(), far.adapter.CallLog().size());
  EXPECT_TRUE(document["kept"]["kept"].get<bool>());
  // This session's reading is in the months already.
  EXPECT_EQ(document["history"]["months"][0]["tel1"], 650);
  // The charges command and this show make two; the plain show between them read no charges and
  // added none.
  EXPECT_EQ(document["history"]["months"][0]["readings"], 2);

  const test::CliResult text = At(Japan(2026, 1, 21, 9, 0, 0), {"show", "--history"});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("2026-01"), std::string::npos);
}

TEST_F(HistoryCommand, NoHistoryYetIsNoFailure) {
  const test::CliResult text = History({});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("no history kept"), std::string::npos) << text.out;
  const test::CliResult json = History({"--json"});
  // An empty array rather than null, so a script can loop over it without a special case.
  EXPECT_EQ(Json::parse(json.out)["histories"], Json::array());
  // Nor for show, on an adapter read for the first time.
  const test::CliResult shown = At(Japan(2026, 1, 20, 9, 0, 0), {"show", "--history", "--json"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  const Json document = Json::parse(shown.out);
  EXPECT_FALSE(document["entries"].empty());
  // Show asked for the history but not for the charges, so it made no reading of its own and the
  // months stay empty.
  EXPECT_EQ(document["history"]["months"], Json::array());
}

// The charges read before the log's query failed are in the history all the
// same, as charges and log keep what they read before they fail.
TEST_F(HistoryCommand, ShowKeepsTheChargesWhenTheLogFails) {
  far.adapter.SetCharges(1, "20", "500");
  // Called with each line sent: nullopt leaves the answer to the adapter, a string takes its
  // place. Here the log's query is echoed and answered with ERROR, and the charge queries before
  // it go through.
  far.fault = [](std::size_t, const std::string& line) -> std::optional<std::string> {
    if (line != "AT\\H0") return std::nullopt;
    return line + "\r\r\nERROR\r\n";
  };
  const test::CliResult shown = At(Japan(2026, 1, 20, 9, 0, 0), {"show", "--charges", "--log"});
  EXPECT_EQ(shown.code, cli::kExitAdapterError);
  far.fault = {};
  const Json kept = Json::parse(History({"--json"}).out);
  // One history must exist before it is indexed; it was kept although the command itself failed.
  ASSERT_EQ(kept["histories"].size(), 1u) << kept;
  EXPECT_EQ(kept["histories"][0]["months"][0]["tel1"], 500);
}

}  // namespace
}  // namespace k58
