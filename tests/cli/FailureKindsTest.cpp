// What a script learns when k58ta fails: the kind of failure and its exit
// status in one error document, and for a restore that stopped, which line
// failed, why, and which lines went out. The adapter is the simulated one on
// a scripted line, so a fault can strike any line and a silence costs no
// real time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ScriptedAdapter.h"
#include "cli/Failures.h"

namespace k58 {
namespace {

using Json = nlohmann::ordered_json;

// The message of the error document is the one on standard error.
void ExpectErrorDocument(const Json& error, const test::CliResult& result, const char* kind) {
  EXPECT_EQ(error["kind"], kind);
  // The status inside the document is held against the status the run itself returned, so the two
  // can't drift apart whatever the kind.
  EXPECT_EQ(error["exitStatus"], result.code);
  ASSERT_TRUE(error["message"].is_string()) << error;
  // The line break is part of the search, so the message has to end its line on standard error;
  // other output may stand before or after it.
  EXPECT_NE(result.err.find("k58ta: " + error["message"].get<std::string>() + "\n"),
            std::string::npos)
      << result.err;
}

// Each test gets its own folder, a fresh backup file and the positions of the restore's lines,
// learned from a run without faults. The positions are measured, not written down, so they follow
// when the read-out or a dialog gains a line.
class FailureKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ScriptedAdapter source;
    ASSERT_EQ(source.Run({"backup", file}).code, cli::kExitOk);
    // Where the restore's lines start and where the second dialog begins.
    test::ScriptedAdapter healthy;
    // The faulty restores have to use these same arguments. With an automatic backup, or another
    // option that changes the traffic, the indexes learned here would point at other lines.
    const test::CliResult restore = healthy.Run({"restore", file, "--no-backup", "--json"});
    ASSERT_EQ(restore.code, cli::kExitOk) << restore.err;
    const Json report = Json::parse(restore.out);
    // The number of lines the first dialog sends is also the offset, counted from zero, of the
    // second dialog's first line among the restore's lines.
    firstOfSecond = report["dialogs"][0]["sent"].size();
    const std::size_t sent = report["linesSent"].get<std::size_t>();
    // The restore's lines come last in the session, so what remains after taking them off is
    // everything sent before them. If the device saw 150 lines and 40 belong to the restore, the
    // first restore line has index 110.
    firstRestoreLine = healthy.device.Lines().size() - sent;
    // The next statement reads index 2, so the second dialog needs at least three lines. A fatal
    // failure here also keeps the test body from running with positions that mean nothing.
    ASSERT_GT(report["dialogs"][1]["sent"].size(), 2u);
    thirdOfSecond = report["dialogs"][1]["sent"][2].get<std::string>();
  }

  // The folder has to be declared before the file name, because members are initialised in order
  // of declaration and the name is made from the folder.
  test::TempFolder folder;
  const std::string file = folder.File("k58ta.json");
  std::size_t firstRestoreLine = 0;
  std::size_t firstOfSecond = 0;
  std::string thirdOfSecond;
};

// The second dialog's third line meets each fault in turn.
TEST_F(FailureKinds, ARestoreSaysWhichLineFailedWhyAndCountsOnlyTheLinesThatWentOut) {
  using Answer = std::function<std::string(ScriptedDevice&, const std::string& line)>;
  struct Case {
    const char* name;
    bool beforeTheLine;  // the fault strikes while the line before it is answered
    // Gets the device as well as the line, so that a fault can change the state of the line before
    // the answer is given.
    Answer answer;
    const char* kind;
    // Whether the failed line counts as sent. It decides the expected line counts below as well as
    // the flag in the report.
    bool wentOut;
    // The whole text after the "k58ta: " prefix; it is compared for equality, not searched for.
    std::string message;
  };
  const std::string where = "COM1 (/dev/ttyS0)";
  // A good answer as the adapter frames it: the echo of the line, then the result code. The noise
  // case puts stray bytes in front of this same answer, so the framing is all that is wrong there.
  const auto ok = [](const std::string& line) { return line + "\r\r\nOK\r\n"; };
  const Case cases[] = {
      {"ERROR", false,
       [](ScriptedDevice&, const std::string& line) { return line + "\r\r\nERROR\r\n"; }, "refused",
       true, "the adapter refused " + thirdOfSecond},
      {"silence", false, [](ScriptedDevice&, const std::string&) { return ""; }, "noAnswer", true,
       "no answer to " + thirdOfSecond + " from the adapter"},
      {"another program's bytes", false,
       [&](ScriptedDevice&, const std::string& line) { return "\x85+q" + ok(line); },
       "unexpectedAnswer", true,
       "the answer to " + thirdOfSecond +
           " is not framed as the adapter answers: noise on the line, or another program using "
           "it"},
      {"cable pulled before the line", true,
       [&](ScriptedDevice& device, const std::string& line) {
         // The line being answered still gets its OK, so it counts as accepted; it is the next
         // write, the dialog's third line, that fails.
         device.FailWrites = true;
         return ok(line);
       },
       "lineLost", false,
       "the line to the adapter on " + where + " was lost while sending " + thirdOfSecond +
           ": the adapter may not have received it"},
      {"line cut in the middle of the write", true,
       [&](ScriptedDevice& device, const std::string& line) {
         // Three bytes of the next line get through and then the write stops. A line sent in part
         // is expected to count as not gone out.
         device.AcceptBytes = 3;
         return ok(line);
       },
       "lineLost", false,
       "the line to the adapter on " + where + " was lost while sending " + thirdOfSecond +
           ": the adapter may not have received it"},
      {"cable pulled while answering", false,
       [](ScriptedDevice& device, const std::string& line) {
         // Here the write was complete and only the answer breaks off, inside OK. The line
         // therefore counts as gone out, and the message says the adapter may have taken it.
         device.Vanish();
         return line + "\r\r\nO";
       },
       "lineLost", true,
       "the line to the adapter on " + where + " was lost after " + thirdOfSecond +
           " went out, before its answer: the adapter may have taken it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Indexes count from zero, so the third line is at + 2, and a fault that has to be in place
    // before that line strikes one earlier. With 110 lines before the restore and 8 in the first
    // dialog, that is index 120, or 119.
    const std::size_t at = firstRestoreLine + firstOfSecond + 2 - (c.beforeTheLine ? 1 : 0);
    test::ScriptedAdapter line;
    line.fault = [&](std::size_t index, const std::string& text) -> std::optional<std::string> {
      // Returning nothing leaves the line to the simulated adapter; a returned string, even an
      // empty one, takes the place of its answer.
      if (index != at) return std::nullopt;
      return c.answer(line.device, text);
    };
    const test::CliResult result = line.Run({"restore", file, "--no-backup", "--json"});
    EXPECT_EQ(result.code, cli::kExitAdapterError);
    EXPECT_EQ(result.err, "k58ta: " + c.message + "\n");
    Json report;
    ASSERT_NO_THROW(report = Json::parse(result.out)) << result.out;
    EXPECT_EQ(report["ok"], false);
    ExpectErrorDocument(report["error"], result, c.kind);
    // With 8 lines in the first dialog, 11 are expected when the third line went out and 10 when
    // it did not.
    const std::size_t wentOut = firstOfSecond + (c.wentOut ? 3 : 2);
    EXPECT_EQ(report["linesSent"], wentOut);
    // The device's own record is the second witness: the report may not claim a line the device
    // never saw, nor leave out one it did.
    EXPECT_EQ(line.device.Lines().size(), firstRestoreLine + wentOut) << "the line saw otherwise";

    const Json& second = report["dialogs"][1];
    EXPECT_EQ(second["written"], true);
    EXPECT_EQ(second["sent"].size(), c.wentOut ? 3u : 2u);
    // Two in every case, because the faults that strike early still answer the second line with
    // OK.
    EXPECT_EQ(second["accepted"], 2);
    // The object is compared whole, so an additional member in it fails the test too.
    EXPECT_EQ(second["failed"],
              Json({{"line", thirdOfSecond}, {"kind", c.kind}, {"wentOut", c.wentOut}}));
    // Only the adapter's own error code makes a refusal.
    EXPECT_EQ(second["refused"], std::string(c.kind) == "refused" ? Json(thirdOfSecond) : Json());
    EXPECT_TRUE(report["dialogs"][0]["failed"].is_null());
    // The restore stops at the first failure, so the dialog after it is never begun.
    EXPECT_EQ(report["dialogs"][2]["written"], false);
  }
}

// A change cut off half-way says what was done by then: the backup of a
// reset that may have gone out, the ports a clear had cleared, and the
// reading the clear was to erase stays in the document.
TEST_F(FailureKinds, AChangeCutOffHalfWaySaysWhatWasDoneByThen) {
  const std::string backups = folder.File("backups");
  const std::string where = "COM1 (/dev/ttyS0)";
  const struct {
    std::vector<std::string> args;
    // The line whose answer is lost. For the charges it is the second clear, so one port is
    // already done; for the log it is the first, so nothing is.
    std::string cutAt;
    std::string said;  // after "the line ... was lost after LINE went out, ..."
  } cases[] = {
      {{"reset", "--yes", "--json"}, "AT&F", "; the settings before the reset are in " + backups},
      {{"charges", "--clear", "--yes", "--json"}, "AT\\C21", "; already cleared: TEL1"},
      {{"log", "--clear", "--yes", "--json"}, "AT%Z", "; already cleared: nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cutAt);
    test::ScriptedAdapter line;
    line.fault = [&](std::size_t, const std::string& text) -> std::optional<std::string> {
      // The fault goes by the text of the line, so no index has to be learned from a healthy run
      // first.
      if (text != c.cutAt) return std::nullopt;
      line.device.Vanish();
      // Only the echo comes back, without a result code, so the run can't tell whether the adapter
      // acted on the line.
      return text + "\r";
    };
    const test::CliResult result = line.Run(c.args, backups);
    EXPECT_EQ(result.code, cli::kExitAdapterError);
    // A search and not an equality, because the reset's message goes on after the folder with the
    // name of the backup, which the test doesn't know beforehand.
    EXPECT_NE(result.err.find("k58ta: the line to the adapter on " + where + " was lost after " +
                              c.cutAt + " went out, before its answer: the adapter may have taken it" +
                              c.said),
              std::string::npos)
        << result.err;
    const Json document = Json::parse(result.out);
    ExpectErrorDocument(document["error"], result, "lineLost");
    if (c.args[0] == "reset") {
      // False although the adapter may have taken the line: the document claims a reset only once
      // it was answered.
      EXPECT_EQ(document["reset"], false);
      ASSERT_TRUE(document["automaticBackup"].is_string()) << document;
      EXPECT_TRUE(document["automaticBackup"].get<std::string>().starts_with(backups));
    } else {
      // What was read before the clear has to be in the document even though the run failed, since
      // the adapter may no longer hold it.
      EXPECT_TRUE(document["cleared"].is_object()) << document;
    }
    if (c.args[0] == "charges") {
      EXPECT_EQ(document["clearedPorts"], Json::parse(R"(["tel1"])"));
      EXPECT_TRUE(document["ports"].is_null());
    }
  }
}

// A reset the adapter took whose read-back then fails still names the
// backup of the settings before it.
TEST_F(FailureKinds, AResetWhoseReadBackFailsNamesTheBackup) {
  const std::string backups = folder.File("backups");
  test::ScriptedAdapter line;
  // The same query is also sent while the automatic backup is read, before the reset. Without this
  // flag the fault would strike there and no reset would ever be sent.
  bool reset = false;
  line.fault = [&](std::size_t, const std::string& text) -> std::optional<std::string> {
    reset = reset || text == "AT&F";
    if (!reset || text != "AT$A8?") return std::nullopt;
    line.device.Vanish();
    // An empty answer alone would be silence, reported as noAnswer; it is the vanished device that
    // makes this lineLost.
    return std::string();
  };
  const test::CliResult result = line.Run({"reset", "--yes", "--json"}, backups);
  EXPECT_EQ(result.code, cli::kExitAdapterError);
  EXPECT_NE(result.err.find("; the settings before the reset are in " + backups), std::string::npos)
      << result.err;
  const Json document = Json::parse(result.out);
  ExpectErrorDocument(document["error"], result, "lineLost");
  // True here, unlike a reset cut off at AT&F itself: the adapter answered that line, and only the
  // reading after it failed.
  EXPECT_EQ(document["reset"], true);
  ASSERT_TRUE(document["automaticBackup"].is_string()) << document;
  EXPECT_TRUE(document["automaticBackup"].get<std::string>().starts_with(backups));
}

// A backup of values a restore would refuse is kept as read, and the run
// says it is unsound: in its exit status and its document, not only in words.
TEST_F(FailureKinds, ABackupARestoreWouldRefuseFailsWithTheFileKept) {
  test::ScriptedAdapter line;
  line.fault = [](std::size_t, const std::string& text) -> std::optional<std::string> {
    if (text != "AT$A8?") return std::nullopt;
    // Echo, value and OK are all framed as they should be, so the reading succeeds and only the
    // value itself is out of place.
    return "AT$A8?\r\r\nAT$A8 = 7\r\n\r\nOK\r\n";  // a ring signal no dialog offers
  };
  const std::string kept = folder.File("odd.json");
  const test::CliResult result = line.Run({"backup", kept, "--json"});
  EXPECT_EQ(result.code, cli::kExitFileError);
  const Json document = Json::parse(result.out);
  EXPECT_EQ(document["restorable"], false);
  EXPECT_EQ(document["file"], kept);
  // The odd value must not cut the backup short; the other entries are still read and written.
  EXPECT_GT(document["entryCount"].get<int>(), 100);
  ExpectErrorDocument(document["error"], result, "file");
  EXPECT_NE(result.err.find("entries[\"$A8\"]"), std::string::npos) << result.err;
  EXPECT_NE(test::TempFolder::Read(kept).find("\"$A8\""), std::string::npos);
}

// The file is read from disk once: what was checked before the port opened
// is what the run compares and writes, even when the file is replaced while
// the adapter is read.
TEST_F(FailureKinds, AFileReplacedDuringTheReadOutIsNotReadAgain) {
  const std::vector<std::vector<std::string>> runs = {
      {"diff"}, {"apply", "--no-backup"}, {"restore", "--no-backup"}};
  for (std::vector<std::string> args : runs) {
    SCOPED_TRACE(args[0]);
    const std::string name = args[0] + ".json";
    const std::string copy = folder.Write(name, test::TempFolder::Read(file));
    // The file goes right after the command word: apply --no-backup becomes apply, the copy,
    // --no-backup. The loop takes its arguments by value because of this change.
    args.insert(args.begin() + 1, copy);
    test::ScriptedAdapter line;
    line.fault = [&](std::size_t, const std::string& text) -> std::optional<std::string> {
      // A lone brace is not valid JSON, so a second reading of the file would make the run fail.
      // The query itself is still answered by the adapter.
      if (text == "AT$A8?") folder.Write(name, "{");
      return std::nullopt;
    };
    const test::CliResult result = line.Run(args);
    EXPECT_EQ(result.code, cli::kExitOk) << result.err;
    // Shows that the file really was replaced during the run; without this check the test could
    // pass with the fault never struck.
    EXPECT_EQ(test::TempFolder::Read(copy), "{");
  }
}

// Every other kind, each once: the error document alone on standard output.
TEST_F(FailureKinds, EveryFailingCommandAnswersWithItsKindAndExitStatus) {
  // A path below a plain file can't be made into a folder. Every case runs with it as its backup
  // folder, but only the last one gets as far as needing it.
  const std::string notAFolder = folder.Write("plain", "") + "/backups";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // May be empty, so it is tested before the call; calling an empty std::function throws.
    std::function<void(test::ScriptedAdapter&)> setUp;
    const char* kind;
    int code;
  };
  const Case cases[] = {
      {"a wrong option", {"--json", "--port", "12", "info"}, {}, "usage", cli::kExitUsage},
      {"an unknown option", {"info", "--json", "--colour"}, {}, "usage", cli::kExitUsage},
      {"a missing file",
       {"restore", folder.File("none.json"), "--json"},
       {},
       "file",
       cli::kExitFileError},
      {"a port that does not open",
       {"--device", "/dev/ttyUSB7", "info", "--json"},
       [](test::ScriptedAdapter& a) {
         a.device.FailOpen = true;
         a.device.OpenErrno = ENOENT;
       },
       "port",
       cli::kExitNoAdapter},
      {"a silent port",
       {"info", "--json"},
       [](test::ScriptedAdapter& a) {
         // Silence from the first line on means that no adapter was found. The later case that
         // falls silent only at AT$A8?, after the identification, is noAnswer instead.
         a.fault = [](std::size_t, const std::string&) { return ""; };
       },
       "noAdapter",
       cli::kExitNoAdapter},
      {"an unfinished update",
       {"show", "--json"},
       [](test::ScriptedAdapter& a) {
         a.fault = [](std::size_t, const std::string& line) -> std::optional<std::string> {
           if (line != "ATI3") return std::nullopt;
           return "ATI3\r\r\nATI3 = ROM Version V0.00\r\n\r\nOK\r\n";
         };
       },
       "updateIncomplete",
       cli::kExitUpdateOnly},
      {"a refused query",
       {"info", "--json"},
       [](test::ScriptedAdapter& a) {
         // The counter lives in the closure and goes up only on ATI3, since the comparison before
         // it short-circuits. The first ATI3 gives 1 and passes, the second gives 2 and is
         // refused.
         a.fault = [n = 0](std::size_t,
                           const std::string& line) mutable -> std::optional<std::string> {
           // The identification's ATI3 passes; the command's own is refused.
           if (line != "ATI3" || ++n < 2) return std::nullopt;
           return "ATI3\r\r\nERROR\r\n";
         };
       },
       "refused",
       cli::kExitAdapterError},
      {"a read-out that meets silence",
       {"show", "--json"},
       [](test::ScriptedAdapter& a) {
         a.fault = [](std::size_t, const std::string& line) -> std::optional<std::string> {
           if (line != "AT$A8?") return std::nullopt;
           return "";
         };
       },
       "noAnswer",
       cli::kExitAdapterError},
      {"a read-out answer without its value",
       {"show", "--json"},
       [](test::ScriptedAdapter& a) {
         a.fault = [n = 0](std::size_t,
                           const std::string& line) mutable -> std::optional<std::string> {
           // The read-out's own ATI3, after the identification's.
           if (line != "ATI3" || ++n < 2) return std::nullopt;
           // Echo and OK are in place and only the value is missing, so this tests the reading of
           // the value and not the framing.
           return "ATI3\r\r\nnonsense\r\n\r\nOK\r\n";
         };
       },
       "unexpectedAnswer",
       cli::kExitAdapterError},
      {"a lost line at AT$S",
       {"store", "--json"},
       [](test::ScriptedAdapter& a) {
         a.fault = [&a](std::size_t, const std::string& line) -> std::optional<std::string> {
           if (line != "AT$S") return std::nullopt;
           a.device.Vanish();
           return "";
         };
       },
       "lineLost",
       cli::kExitAdapterError},
      {"no room for the automatic backup",
       {"restore", file, "--json"},
       {},
       "backup",
       cli::kExitFileError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedAdapter line;
    if (c.setUp) c.setUp(line);
    const test::CliResult result = line.Run(c.args, notAFolder);
    EXPECT_EQ(result.code, c.code) << result.err;
    Json document;
    // The parser takes the whole output and throws on anything after the document, so this also
    // proves that nothing else was printed.
    ASSERT_NO_THROW(document = Json::parse(result.out)) << result.out;
    // The error is the only member. A failure half-way through a change, as in the tests above,
    // has more to report and is not held to this.
    ASSERT_EQ(document.size(), 1u) << document;
    ExpectErrorDocument(document["error"], result, c.kind);
  }
}

}  // namespace
}  // namespace k58

namespace k58 {
namespace {

// Every command, every way it can fail before or while it reaches the
// adapter, from the options on: one error document on standard output and
// nothing else, its exit status the command's own.
TEST_F(FailureKinds, EveryCommandAndEveryFailureOfItAnswersWithTheErrorDocument) {
  const std::string notAFolder = folder.Write("plain", "") + "/inside";
  // The update has to get past its file and reach the port, or the ways that fail at the port
  // would show a file error instead.
  const std::string firmware = folder.Write("FW.BIN", std::string(1024, '\x5a'));
  // The closing brace is left out, so the file exists and can be read but doesn't parse.
  const std::string unsound = folder.Write("unsound.json", "{\"format\": \"k58ta-settings\"");
  struct Command {
    std::vector<std::string> args;
  };
  // The reset and the clears carry --yes because without it they stop with a usage error, which
  // would hide the failures at the port.
  const Command commands[] = {
      {{"show"}},
      {{"backup", folder.File("new.json")}},
      {{"restore", file}},
      {{"apply", file}},
      {{"diff", file}},
      {{"store"}},
      {{"reset", "--yes"}},
      {{"charges"}},
      {{"charges", "--clear", "--yes"}},
      {{"log"}},
      {{"log", "--clear", "--yes"}},
      {{"info"}},
      {{"update", firmware}},
  };
  using SetUp = std::function<void(test::ScriptedAdapter&)>;
  // The words are split around the command because the place matters: --trace without its value
  // has to be the very last word, or the next word would be taken as the value.
  struct Way {
    const char* name;
    std::vector<std::string> before;  // before the command's words
    std::vector<std::string> after;   // after them
    SetUp setUp;
    const char* kind;
  };
  const SetUp cannotOpen = [](test::ScriptedAdapter& a) {
    a.device.FailOpen = true;
    a.device.OpenErrno = EACCES;
  };
  const SetUp silent = [](test::ScriptedAdapter& a) {
    a.fault = [](std::size_t, const std::string&) { return ""; };
  };
  const Way ways[] = {
      {"an unknown option", {"--json"}, {"--colour"}, {}, "usage"},
      {"a port out of range", {"--json", "--port", "0"}, {}, {}, "usage"},
      {"an option without its value", {}, {"--json", "--trace"}, {}, "usage"},
      {"a port and a device", {"--port", "2", "--device", "/dev/ttyS1"}, {"--json"}, {}, "usage"},
      {"a malformed address", {"--device", "tcp://[::1"}, {"--json"}, {}, "usage"},
      {"a trace that cannot be written", {"--trace", notAFolder}, {"--json"}, {}, "file"},
      {"a port that does not open", {"--json"}, {}, cannotOpen, "port"},
      {"no adapter on the port", {}, {"--json"}, silent, "noAdapter"},
  };
  for (const Command& command : commands) {
    for (const Way& way : ways) {
      // For example, a port out of range with the reset gives --json --port 0 reset --yes.
      std::vector<std::string> args = way.before;
      args.insert(args.end(), command.args.begin(), command.args.end());
      args.insert(args.end(), way.after.begin(), way.after.end());
      SCOPED_TRACE(::testing::PrintToString(args));
      SCOPED_TRACE(way.name);
      test::ScriptedAdapter line;
      if (way.setUp) way.setUp(line);
      const test::CliResult result = line.Run(args, folder.File("backups"));
      // Any failing status will do here; the helper below then ties the exact one to the
      // exitStatus in the document.
      EXPECT_NE(result.code, cli::kExitOk) << result.out;
      Json document;
      ASSERT_NO_THROW(document = Json::parse(result.out)) << result.out;
      ASSERT_EQ(document.size(), 1u) << document;
      ExpectErrorDocument(document["error"], result, way.kind);
    }
  }

  // What only some commands can meet.
  struct Own {
    std::vector<std::string> args;
    SetUp setUp;
    const char* kind;
  };
  // Failures that depend on the command: a missing file name, a file that can't be read, written
  // or parsed, a missing --yes, and wrong options of the commands that are not in the table above.
  const Own own[] = {
      {{"--json"}, {}, "usage"},
      {{"restore", "--json"}, {}, "usage"},
      {{"update", "--json", "--keep-settings"}, {}, "usage"},
      {{"backup", notAFolder + "/new.json", "--json"}, {}, "file"},
      {{"restore", unsound, "--json"}, {}, "file"},
      {{"apply", unsound, "--json"}, {}, "file"},
      {{"diff", folder.File("none.json"), "--json"}, {}, "file"},
      {{"update", folder.File("none.bin"), "--json"}, {}, "file"},
      {{"update", folder.File("."), "--json"}, {}, "file"},
      {{"reset", "--json"}, {}, "usage"},
      {{"charges", "--clear", "--json"}, {}, "usage"},
      {{"log", "--clear", "--json"}, {}, "usage"},
      {{"ports", "--json", "--colour"}, {}, "usage"},
      {{"backups", "--json", "--port"}, {}, "usage"},
  };
  for (const Own& c : own) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    test::ScriptedAdapter line;
    if (c.setUp) c.setUp(line);
    const test::CliResult result = line.Run(c.args, folder.File("backups"));
    EXPECT_NE(result.code, cli::kExitOk) << result.out;
    Json document;
    ASSERT_NO_THROW(document = Json::parse(result.out)) << result.out;
    ASSERT_EQ(document.size(), 1u) << document;
    ExpectErrorDocument(document["error"], result, c.kind);
  }

  // A file named --json asks for no document.
  {
    test::ScriptedAdapter line;
    // After the bare -- every word is an operand, so --json is a file name here. The unknown
    // option still fails the run, but in words on standard error only.
    const test::CliResult words = line.Run({"restore", "--colour", "--", "--json"});
    EXPECT_EQ(words.code, cli::kExitUsage);
    EXPECT_EQ(words.out, "");
  }

  // The automatic backups listed from a folder that cannot be read.
  test::ScriptedAdapter line;
  const test::CliResult listed = line.Run({"backups", "--json"}, notAFolder);
  Json document;
  ASSERT_NO_THROW(document = Json::parse(listed.out)) << listed.out;
  // Only the error member is checked here, not that it stands alone in the document.
  ExpectErrorDocument(document["error"], listed, "file");
}

}  // namespace
}  // namespace k58
