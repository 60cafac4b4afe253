/*
 * Feeds command bytes straight into the simulated adapter, with no line and no waiting, and
 * compares what comes back byte for byte. Most tests go through Send, which joins the outputs of
 * one Receive call; settings are also read directly with Value to see what a command really
 * changed. An adapter keeps its registers, partial line, fault counts and download mode between
 * calls, so the order of the sends within a test matters. The state tests write real files, and
 * one of them also starts a SimServer on a bad file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "sim/SimServer.h"
#include "sim/SimulatedAdapter.h"
#include "support/OddFiles.h"

namespace k58::sim {
namespace {

// Result codes in word form. In digit form the same two answers are "0\r" and "4\r", with no line
// feed and nothing in front.
const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";

// With the echo off, the expected strings hold the answers alone. Everything else stays at its
// default, word-form codes included.
SimConfig Quiet() {
  SimConfig config;
  config.echo = false;
  return config;
}

// Everything the adapter sends for these bytes, slow or not.
std::string Send(SimulatedAdapter& adapter, std::string_view bytes) {
  // Joining the outputs drops their byteDelayMs, so a test of the delay has to call Receive
  // itself.
  std::string out;
  for (const auto& output : adapter.Receive(bytes)) out += output.bytes;
  return out;
}

// An information line without its result code. Followed by kOk it gives two CR LF pairs in a row,
// which is what the adapter sends.
std::string Info(const std::string& line) { return "\r\n" + line + "\r\n"; }

// The process id in the name keeps runs at the same time from sharing a file.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("k58sim_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

TEST(SimulatedAdapterFraming, EchoAndCodeFormsFrameInformationAlike) {
  struct Case {
    bool echo;
    bool verbose;
    std::string line;
    std::string answer;
  };
  // The echo repeats the line with its CR, and the answer follows with its own leading CR LF,
  // hence "\r\r\n" after an echoed query. Digit codes follow the information line directly: "AT$D2
  // = 0\r\n" and then "0\r".
  const Case cases[] = {
      {true, true, "AT$D2?\r", "AT$D2?\r\r\nAT$D2 = 0\r\n\r\nOK\r\n"},
      {true, false, "AT$D2?\r", "AT$D2?\r\r\nAT$D2 = 0\r\n0\r"},
      {false, true, "AT$D2?\r", "\r\nAT$D2 = 0\r\n\r\nOK\r\n"},
      {false, false, "AT$D2?\r", "\r\nAT$D2 = 0\r\n0\r"},
      {true, true, "AT$S\r", "AT$S\r\r\nOK\r\n"},
      {true, false, "AT$S\r", "AT$S\r0\r"},
      {false, true, "AT$S\r", "\r\nOK\r\n"},
      {false, false, "AT$S\r", "0\r"},
      {true, true, "AT$Q1?\r", "AT$Q1?\r\r\nERROR\r\n"},
      {false, false, "AT$Q1?\r", "4\r"},
      {true, true, "ATI3\r", "ATI3\r\r\nATI3 = ROM Version V1.60\r\n\r\nOK\r\n"},
      {false, false, "ATI3\r", "\r\nATI3 = ROM Version V1.60\r\n0\r"},
      // Not a command: echoed, never answered.
      {true, true, "hello\r", "hello\r"},
      {false, true, "\r", ""},
  };
  for (const Case& c : cases) {
    SimConfig config;
    config.echo = c.echo;
    config.verboseCodes = c.verbose;
    SimulatedAdapter adapter(config);
    EXPECT_EQ(Send(adapter, c.line), c.answer)
        << c.line << " echo " << c.echo << " verbose " << c.verbose;
  }
}

// The echo follows the setting in force when the bytes arrive, the result code the setting the
// command has just made. So ATE0 is still echoed and ATE1 is not, while ATV0 is already answered
// with "0\r" and ATV1 already with the word form.
TEST(SimulatedAdapterFraming, EchoAndCodeFormCanBeSwitchedByCommand) {
  SimulatedAdapter adapter(SimConfig{});
  EXPECT_EQ(Send(adapter, "ATE0\r"), "ATE0\r" + kOk);
  EXPECT_EQ(Send(adapter, "ATV0\r"), "0\r");
  EXPECT_EQ(Send(adapter, "AT$D3?\r"), Info("AT$D3 = 0") + "0\r");
  EXPECT_EQ(Send(adapter, "ATE1\r"), "0\r");
  EXPECT_EQ(Send(adapter, "ATV1\r"), "ATV1\r" + kOk);
}

TEST(SimulatedAdapterFraming, LinesMayArriveInPiecesOrTogether) {
  SimulatedAdapter adapter(Quiet());
  EXPECT_EQ(Send(adapter, "AT$"), "");
  EXPECT_EQ(Send(adapter, "D3?"), "");
  // The leading CR completes the "AT$D3?" begun by the two sends before it; the rest of the bytes
  // are two whole commands. All three are answered in order within one call.
  EXPECT_EQ(Send(adapter, "\rAT$D2=1\rAT$D2?\r"),
            Info("AT$D3 = 0") + kOk + kOk + Info("AT$D2 = 1") + kOk);
  EXPECT_EQ(adapter.Transcript(), (std::vector<std::string>{"AT$D3?", "AT$D2=1", "AT$D2?"}));
}

// Each row runs on the adapter left by the rows before it.
TEST(SimulatedAdapterCommands, QueriesAndEverySetForm) {
  struct Step {
    std::string line;
    std::string answer;
  };
  // A refused set must leave the old value, which later rows show: $M4 is still 40 after 45 was
  // refused. The clearing form depends on the register: #ZN takes "#" directly and refuses "=#",
  // while &Z13 does the reverse. Clearing leaves an empty value, and a query then ends after "= ".
  const Step steps[] = {
      {"AT$A1=2", kOk},
      {"AT$A1?", Info("AT$A1 = 2") + kOk},
      {"at$a1?", Info("AT$A1 = 2") + kOk},
      {"AT$A1=3", kError},  // outside the register's values
      {"AT$A1=", kError},
      {"AT$A1=-1", kError},
      {"AT$A1", kError},
      {"AT$A10=1", kOk},  // the longer name wins over $A1
      {"AT$A1?", Info("AT$A1 = 2") + kOk},
      {"AT$A10?", Info("AT$A10 = 1") + kOk},
      // Value directly after the register.
      {"AT\\T1/2*2", kOk},
      {"AT\\T1/2*?", Info("AT\\T1/2* = 2") + kOk},
      {"AT\\T2/1*0", kOk},
      {"AT\\T2/1*?", Info("AT\\T2/1* = 0") + kOk},
      {"AT\\T2/1*=1", kError},
      {"AT&D0", kOk},
      {"AT&D1", kError},  // 1 is not an ER mode
      {"AT&D?", Info("AT&D = 0") + kOk},
      {"ATC12", kOk},
      {"ATC0?", Info("ATC0 = 2") + kOk},
      {"ATC1?", Info("ATC1 = 2") + kOk},
      {"ATC20", kOk},
      {"ATC2?", Info("ATC2 = 0") + kOk},
      {"ATC1=2", kError},
      {"AT$D12=9", kOk},
      {"AT$D12=3", kError},
      {"AT$M4=40", kOk},
      {"AT$M4=45", kError},
      {"AT$M4?", Info("AT$M4 = 40") + kOk},
      {"AT$N9=10", kOk},
      {"AT$N9?", Info("AT$N9 = 10") + kOk},
      // Address "/" sub-address, and "#" right after the register.
      {"AT#ZN=0312345678/12", kOk},
      {"AT#ZN?", Info("AT#ZN = 0312345678/12") + kOk},
      {"AT#ZN=/12", kOk},
      {"AT#ZN?", Info("AT#ZN = /12") + kOk},
      {"AT#ZN=0312345678", kOk},
      {"AT#ZN?", Info("AT#ZN = 0312345678") + kOk},
      {"AT#ZN#", kOk},
      {"AT#ZN?", Info("AT#ZN = ") + kOk},
      {"AT#ZN=#", kError},
      {"AT$N20=0611112222", kOk},
      {"AT$N20#", kOk},
      {"AT$N20?", Info("AT$N20 = ") + kOk},
      {"AT$B20=#", kError},
      {"AT#ZA3=123", kOk},
      {"AT#ZA=90", kOk},
      {"AT#ZA3?", Info("AT#ZA3 = 123") + kOk},
      {"AT#ZA?", Info("AT#ZA = 90") + kOk},
      {"AT#ZA3#", kOk},
      {"AT#ZA3?", Info("AT#ZA3 = ") + kOk},
      {"AT#ZB=12345678901234567890", kError},  // sub-address of at most 19
      // "#" after the equals sign.
      {"AT&Z13=12345678/90", kOk},
      {"AT&Z13?", Info("AT&Z13 = 12345678/90") + kOk},
      {"AT&Z13#", kError},
      {"AT&Z13=#", kOk},
      {"AT&Z13?", Info("AT&Z13 = ") + kOk},
      {"AT$Z1=0451234567/8", kOk},
      {"AT$Z1?", Info("AT$Z1 = 0451234567/8") + kOk},
      {"AT$Y2=0667778888", kOk},
      {"AT$Y2?", Info("AT$Y2 = 0667778888") + kOk},
      {"AT$D11=0312345678", kOk},
      {"AT$D11=03-1234", kError},  // digits only
      {"AT$D11=123456789012345678901", kError},
      {"AT$D11?", Info("AT$D11 = 0312345678") + kOk},
      {"AT$D11=#", kOk},
      {"AT$D11?", Info("AT$D11 = ") + kOk},
      {"AT$E2=0120111222", kOk},
      {"AT$E2=#", kOk},
      {"AT$E2?", Info("AT$E2 = ") + kOk},
      {"AT$N21=3", kOk},
      {"AT$N22=5", kOk},
      {"AT$N22=8", kError},
      {"AT$Q1?", kError},
      {"AT", kOk},
  };
  SimulatedAdapter adapter(Quiet());
  for (const Step& step : steps) {
    // The rows leave out the CR; without it the adapter would keep waiting for the end of the
    // line.
    EXPECT_EQ(Send(adapter, step.line + "\r"), step.answer) << step.line;
  }
}

TEST(SimulatedAdapterCommands, DataPortListingHasOneLinePerRegister) {
  SimulatedAdapter adapter(Quiet());
  // $N9 is set before $N5 to show that the listing goes by register number and not by the order of
  // setting. An empty register such as $N20 still gets its line.
  Send(adapter, "AT$N9=10\rAT$N5=1\r");
  EXPECT_EQ(Send(adapter, "AT$N0\r"),
            "\r\nAT$N5 = 1\r\nAT$N6 = 0\r\nAT$N9 = 10\r\nAT$N10 = 0\r\nAT$N13 = 0\r\n"
            "AT$N14 = 2\r\nAT$N20 = \r\nAT$N21 = 1\r\nAT$N22 = 1\r\n" +
                kOk);
}

TEST(SimulatedAdapterVersions, RegistersTheFirmwareLacksAnswerError) {
  struct Case {
    std::string version;
    std::string reg;
    bool present;
  };
  // Many rows sit on either side of a version step: $A19 is refused by 1.00 and answered by 1.10,
  // $E3 refused by 1.30 and answered by 1.40.
  const Case cases[] = {
      {"1.00", "$A19", false}, {"1.10", "$A19", true},  {"1.10", "$D80", true},
      {"1.00", "$D80", false}, {"1.10", "$E0", false},  {"1.20", "$E0", true},
      {"1.20", "$B22", true},  {"1.20", "$N21", true},  {"1.30", "$E3", false},
      {"1.40", "$E3", true},   {"1.20", "$A23", false}, {"1.30", "$B24", true},
      {"1.30", "$N13", true},  {"1.20", "$N14", false}, {"1.40", "$A29", false},
      {"1.50", "$B29", true},  {"1.50", "$A30", false}, {"1.60", "$B30", true},
      {"1.00", "$A18", true},  {"1.00", "$D2", true},
  };
  for (const Case& c : cases) {
    SimConfig config = Quiet();
    config.version = c.version;
    SimulatedAdapter adapter(config);
    // Read before the set below changes it. Value knows the register even where the simulated
    // firmware lacks it, so it can be read for the refused rows as well.
    const std::string factory = *adapter.Value(c.reg);
    const std::string query = Send(adapter, "AT" + c.reg + "?\r");
    const std::string set = Send(adapter, "AT" + c.reg + "=1\r");
    if (c.present) {
      EXPECT_EQ(query, Info("AT" + c.reg + " = " + factory) + kOk) << c.version << c.reg;
      EXPECT_EQ(set, kOk) << c.version << c.reg;
    } else {
      EXPECT_EQ(query, kError) << c.version << c.reg;
      EXPECT_EQ(set, kError) << c.version << c.reg;
    }
  }
}

// Compared with the full listing, $N13, $N14, $N21 and $N22 are left out without an ERROR or a
// gap.
TEST(SimulatedAdapterVersions, OldFirmwareListsOnlyItsDataPortRegisters) {
  SimConfig config = Quiet();
  config.version = "1.00";
  SimulatedAdapter adapter(config);
  EXPECT_EQ(Send(adapter, "AT$N0\r"),
            "\r\nAT$N5 = 0\r\nAT$N6 = 0\r\nAT$N9 = 0\r\nAT$N10 = 0\r\nAT$N20 = \r\n" + kOk);
}

// The download command has to come last, since after it the adapter takes incoming bytes as
// firmware and no longer as commands.
TEST(SimulatedAdapterVersions, UnfinishedUpdateAnswersOnlyIdentificationAndDownload) {
  SimConfig config = Quiet();
  config.version = "0.00";
  SimulatedAdapter adapter(config);
  EXPECT_EQ(Send(adapter, "ATI3\r"), Info("ATI3 = ROM Version V0.00") + kOk);
  EXPECT_EQ(Send(adapter, "AT$D2?\r"), kError);
  EXPECT_EQ(Send(adapter, "AT$S\r"), kError);
  EXPECT_EQ(Send(adapter, "AT&#K58\r"), kOk);
}

// The reset question names speed dials, calling numbers, i-number numbers,
// self addresses and sub-addresses, the contract line number, forwarding
// destinations and origins, and the call log as surviving.
TEST(SimulatedAdapterReset, FactoryResetKeepsExactlyTheListedItems) {
  // The loops below add &Z10 to &Z29 and the numbered #ZA0 to #ZA7 and #ZB0 to #ZB7. With the 16
  // names here that makes 52.
  std::set<std::string> kept = {"$N20", "$A20", "$B20", "$E1", "$E2", "$E3", "#ZN", "#ZA",
                                "#ZB",  "$D11", "$Y0",  "$Y1", "$Y2", "$Z0", "$Z1", "$Z2"};
  for (int port = 1; port <= 2; ++port) {
    for (int entry = 0; entry < 10; ++entry)
      kept.insert("&Z" + std::to_string(port) + std::to_string(entry));
  }
  for (int n = 0; n < 8; ++n) {
    kept.insert("#ZA" + std::to_string(n));
    kept.insert("#ZB" + std::to_string(n));
  }

  SimConfig config = Quiet();
  config.verboseCodes = false;
  SimulatedAdapter adapter(config);
  std::map<std::string, std::string> changed;
  // Every register is moved off its factory value first. One left at it would look the same
  // whether the reset had kept it or restored it.
  for (const RegisterSpec& spec : AllRegisters()) {
    std::string value = "123/45";
    if (spec.kind == RegisterSpec::Kind::Text) value = "123";
    if (spec.kind == RegisterSpec::Kind::Number) {
      // Takes the first allowed value, or the last if the first is the factory's: with 0 and 1
      // allowed and 0 from the factory, it picks 1. This needs at least two allowed values for
      // each number register.
      value =
          std::to_string(spec.allowed.front() == std::stoi(spec.factory) ? spec.allowed.back()
                                                                         : spec.allowed.front());
    }
    ASSERT_TRUE(adapter.SetValue(spec.name, value)) << spec.name;
    changed[spec.name] = value;
  }
  // Taken before the reset, for comparison afterwards.
  const auto log = adapter.CallLog();

  // Answered in word form although the adapter used digit codes.
  EXPECT_EQ(Send(adapter, "AT&F\r"), kOk);
  EXPECT_TRUE(adapter.VerboseCodes());
  std::size_t keptCount = 0;
  for (const RegisterSpec& spec : AllRegisters()) {
    if (kept.count(spec.name)) {
      ++keptCount;
      EXPECT_EQ(adapter.Value(spec.name), changed[spec.name]) << spec.name;
    } else {
      EXPECT_EQ(adapter.Value(spec.name), spec.factory) << spec.name;
    }
  }
  // A name in the kept set that matches no register would never be looked at in the loop; the
  // count makes such a misspelling fail.
  EXPECT_EQ(keptCount, kept.size());
  EXPECT_EQ(adapter.CallLog(), log);
  // The charge total is cleared although the call log stays.
  EXPECT_EQ(adapter.AccumulatedCharge(1), "0");
}

// The first adapter lives in its own block, so it is gone before the second one reads the file.
// The restarted adapter must show $A8 as 1, the value at the time of AT$S, and not the 0 set after
// it. Names and values with a backslash, slash or star have to come through the file unchanged.
TEST(SimulatedAdapterState, StoreWritesTheStateFileThatTheNextStartReads) {
  const std::string path = TempPath("state");
  std::filesystem::remove(path);
  SimConfig config = Quiet();
  config.stateFile = path;
  {
    SimulatedAdapter adapter(config);
    std::string error;
    EXPECT_TRUE(adapter.LoadState(error));  // no file yet: factory settings
    EXPECT_EQ(Send(adapter, "AT$A8=1\rAT#ZN=0312345678/12\rAT\\T1/1*0\rAT$D11=#\r"),
              kOk + kOk + kOk + kOk);
    EXPECT_EQ(Send(adapter, "AT$S\r"), kOk);
    Send(adapter, "AT$A8=0\r");  // not stored
  }
  SimulatedAdapter restarted(config);
  std::string error;
  ASSERT_TRUE(restarted.LoadState(error)) << error;
  EXPECT_EQ(restarted.Value("$A8"), "1");
  EXPECT_EQ(restarted.Value("#ZN"), "0312345678/12");
  EXPECT_EQ(restarted.Value("\\T1/1*"), "0");
  std::filesystem::remove(path);
}

TEST(SimulatedAdapterState, BadStateFileIsRefusedAndChangesNothing) {
  const std::string path = TempPath("badstate");
  // In turn: a wrong first line, a value $A9 does not take, an unknown register, and a line
  // without an equals sign. The first three also hold a good $A8=1, so a loader that applied lines
  // as it read them would leave $A8 at 1 and fail the check for 0 below.
  const std::string contents[] = {
      "something else\n$A8=1\n",
      "k58ta-sim state 1\n$A8=1\n$A9=7\n",
      "k58ta-sim state 1\n$A8=1\n$Q9=1\n",
      "k58ta-sim state 1\n$A8\n",
  };
  for (const std::string& content : contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    SimConfig config = Quiet();
    config.stateFile = path;
    SimulatedAdapter adapter(config);
    std::string error;
    EXPECT_FALSE(adapter.LoadState(error)) << content;
    EXPECT_EQ(error.find(path), std::string::npos) << error;  // the reason only
    EXPECT_EQ(adapter.Value("$A8"), "0") << content;
    // The server says it with the file named once.
    SimServer server(config);
    EXPECT_FALSE(server.Start());
    EXPECT_EQ(server.LastError(), path + ": " + error);
  }
  std::filesystem::remove(path);
}

// The demo's windows load their adapters' state: nothing there may hold them.
TEST(SimulatedAdapterState, AStateFileThatIsNoRegularFileOrFarTooLargeIsRefusedAtOnce) {
  const std::string path = TempPath("oddstate");
  for (const test::OddFile& odd : test::kOddFiles) {
    SCOPED_TRACE(odd.what);
    test::MakeOddFile(odd.kind, path, 1 << 20);
    SimConfig config = Quiet();
    config.stateFile = path;
    SimulatedAdapter adapter(config);
    std::string error;
    EXPECT_FALSE(adapter.LoadState(error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find(path), std::string::npos) << error;
  }
  // The path may hold something other than a plain file by now; remove_all also clears a directory
  // that is not empty.
  std::filesystem::remove_all(path);
}

// The directory is never created, so the state file cannot be opened for writing. The failure has
// to reach the sender as the answer to AT$S.
TEST(SimulatedAdapterState, StoreThatCannotWriteAnswersError) {
  SimConfig config = Quiet();
  config.stateFile = TempPath("no_such_dir") + "/state";
  SimulatedAdapter adapter(config);
  EXPECT_EQ(Send(adapter, "AT$S\r"), kError);
}

TEST(SimulatedAdapterRecords, ChargesPerPortAndClearing) {
  SimulatedAdapter adapter(Quiet());
  // The arguments are the port, its last charge and its total. \Y with the port reads the last
  // charge; \C takes the port and then 0 to read the total or 1 to clear it. So AT\C11 clears the
  // total of port 1 only: port 2 keeps 300, and the last charge of port 1 stays 10.
  adapter.SetCharges(0, "40", "0");
  adapter.SetCharges(1, "10", "1200");
  adapter.SetCharges(2, "30", "300");
  const std::pair<std::string, std::string> steps[] = {
      {"AT\\Y0", Info("AT\\Y0 = 40") + kOk},
      {"AT\\Y1", Info("AT\\Y1 = 10") + kOk},
      {"AT\\C10", Info("AT\\C10 = 1200") + kOk},
      {"AT\\C20", Info("AT\\C20 = 300") + kOk},
      {"AT\\C11", kOk},
      {"AT\\C10", Info("AT\\C10 = 0") + kOk},
      {"AT\\C20", Info("AT\\C20 = 300") + kOk},
      {"AT\\Y1", Info("AT\\Y1 = 10") + kOk},
      {"AT\\Y3", kError},
      {"AT\\C12", kError},
      {"AT\\C1", kError},
  };
  for (const auto& [line, answer] : steps) EXPECT_EQ(Send(adapter, line + "\r"), answer) << line;
}

TEST(SimulatedAdapterRecords, WithCallsEachReadingOfTheChargesIsFollowedByATel1Call) {
  SimConfig config = Quiet();
  config.callYen = 30;
  // Emptied so that the one record found later can only be the simulated call.
  config.callLog = {};
  SimulatedAdapter adapter(config);
  EXPECT_EQ(Send(adapter, "AT\\C10\r"), Info("AT\\C10 = 1200") + kOk);
  EXPECT_EQ(Send(adapter, "AT\\C20\r"), Info("AT\\C20 = 300") + kOk);
  // The total grew once, after the AT\C20 answer: 1200 + 30 = 1230. Reading AT\C10 alone adds no
  // call, as the single log record below confirms.
  EXPECT_EQ(Send(adapter, "AT\\C10\r"), Info("AT\\C10 = 1230") + kOk);
  EXPECT_EQ(Send(adapter, "AT\\Y1\r"), Info("AT\\Y1 = 30") + kOk);
  ASSERT_EQ(adapter.CallLog().size(), 1u);
  EXPECT_NE(adapter.CallLog()[0].find("TEL1 OUT"), std::string::npos);
  // A cleared charge grows from 0 again.
  EXPECT_EQ(Send(adapter, "AT\\C11\r"), kOk);
  EXPECT_EQ(Send(adapter, "AT\\C20\r"), Info("AT\\C20 = 300") + kOk);
  EXPECT_EQ(Send(adapter, "AT\\C10\r"), Info("AT\\C10 = 30") + kOk);
}

TEST(SimulatedAdapterRecords, CallLogKeepsLongRecordsAndNulBytes) {
  const std::string longRecord(100, '7');
  // The NUL is added as a single character, because a string literal converted to std::string
  // would end at it.
  const std::string withNul = std::string("05 TEL2 IN ") + '\0' + " 0123";
  SimConfig config = Quiet();
  config.callLog = {longRecord, withNul};
  SimulatedAdapter adapter(config);
  EXPECT_EQ(Send(adapter, "AT\\H0\r"),
            "\r\nAT\\H0 =\r\n" + longRecord + "\r\n" + withNul + "\r\n" + kOk);
  // Clears the log. Reading it afterwards still gives the heading, with no records under it.
  EXPECT_EQ(Send(adapter, "AT%Z\r"), kOk);
  EXPECT_EQ(Send(adapter, "AT\\H0\r"), "\r\nAT\\H0 =\r\n" + kOk);
}

TEST(SimulatedAdapterRecords, DefaultLogHasALongRecordAndANulByte) {
  const SimConfig config;
  bool longRecord = false;
  bool nul = false;
  for (const std::string& record : config.callLog) {
    // The two properties may come from different records; the default log only has to contain both
    // somewhere.
    longRecord = longRecord || record.size() > 70;
    nul = nul || record.find('\0') != std::string::npos;
  }
  EXPECT_TRUE(longRecord);
  EXPECT_TRUE(nul);
}

TEST(SimulatedAdapterDownload, SilentWhileBlocksArriveThenConfirms) {
  SimConfig config;
  config.version = "1.40";
  config.updatedVersion = "1.60";
  SimulatedAdapter adapter(config);
  EXPECT_EQ(Send(adapter, "AT&#K58\r"), "AT&#K58\r" + kOk);
  // Whoever ends a download when the line goes quiet asks this first, so a pause before the first
  // block must not count as the end.
  EXPECT_FALSE(adapter.AwaitsDownloadEnd());  // nothing arrived yet

  // Firmware bytes look like anything, command lines included.
  std::string image;
  // The product wraps when cut to a byte, and since 7 is odd, any 256 steps in a row give all 256
  // byte values, CR and NUL among them.
  for (int i = 0; i < 1000; ++i) image += static_cast<char>(i * 7);
  image += "ATI3\r";
  EXPECT_EQ(Send(adapter, image.substr(0, 512)), "");
  EXPECT_EQ(Send(adapter, image.substr(512)), "");
  EXPECT_TRUE(adapter.AwaitsDownloadEnd());
  EXPECT_EQ(adapter.DownloadedBytes(), image);
  // The ATI3 at the end of the image was stored as data and not run, so only the download command
  // is recorded.
  EXPECT_EQ(adapter.Transcript(), std::vector<std::string>{"AT&#K58"});

  // Called by hand here in place of the quiet time that the server waits for. It sends the
  // confirmation, leaves download mode and moves the version from 1.40 to 1.60.
  EXPECT_EQ(adapter.FinishDownload().bytes, kOk);
  EXPECT_FALSE(adapter.InDownloadMode());
  EXPECT_EQ(Send(adapter, "ATI3\r"), "ATI3\r" + Info("ATI3 = ROM Version V1.60") + kOk);
}

// New firmware that brings its own defaults: the settings as used and as
// stored are the factory's afterwards, in the state file too; a refused
// download resets nothing, and neither does an update without the option.
TEST(SimulatedAdapterDownload, ResetOnUpdateLeavesTheFactorySettingsStoredToo) {
  // Of the four combinations, only a reset that is asked for together with an accepted download
  // may change the settings.
  for (const bool reset : {false, true}) {
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(testing::Message() << "reset " << reset << ", refused " << refused);
      const std::string path = TempPath("resetstate");
      std::filesystem::remove(path);
      SimConfig config = Quiet();
      config.stateFile = path;
      config.resetOnUpdate = reset;
      config.failDownload = refused;
      {
        SimulatedAdapter adapter(config);
        // $A8 is stored and $B8 is set only after the store, so the checks below cover both a
        // stored setting and one merely in use.
        EXPECT_EQ(Send(adapter, "AT$A8=1\rAT$S\rAT$B8=1\r"), kOk + kOk + kOk);
        Send(adapter, "AT&#K58\r");
        Send(adapter, std::string(600, 'x'));
        adapter.FinishDownload();
        const bool resets = reset && !refused;
        EXPECT_EQ(adapter.Value("$A8"), resets ? "0" : "1");
        EXPECT_EQ(adapter.Value("$B8"), resets ? "0" : "1");
        // The last charge is no setting and survives in all four cases.
        EXPECT_EQ(adapter.LastCharge(1), config.lastCharges[1]);
      }
      SimConfig restart = config;
      restart.resetOnUpdate = false;
      SimulatedAdapter restarted(restart);
      std::string error;
      ASSERT_TRUE(restarted.LoadState(error)) << error;
      // Comes from the state file alone: 0 if the update rewrote it with factory settings,
      // otherwise the 1 that AT$S stored.
      EXPECT_EQ(restarted.Value("$A8"), reset && !refused ? "0" : "1");
      std::filesystem::remove(path);
    }
  }
}

TEST(SimulatedAdapterDownload, NoiseFaultSendsOneByteDuringTheBlocks) {
  SimConfig config = Quiet();
  config.verboseCodes = false;
  config.byteDuringDownload = true;
  SimulatedAdapter adapter(config);
  EXPECT_EQ(Send(adapter, "AT&#K58\r"), "0\r");
  // The stray byte comes with the first block only; the second is silent again, and the
  // confirmation is still sent.
  EXPECT_EQ(Send(adapter, std::string(512, 'x')), "*");
  EXPECT_EQ(Send(adapter, std::string(512, 'y')), "");
  EXPECT_EQ(adapter.FinishDownload().bytes, "0\r");
}

TEST(SimulatedAdapterFaults, InjectedAnswersFollowTheirMatch) {
  SimConfig config;
  // The fields are the command, the action, which match to hit, the text to send and the delay per
  // byte in ms. A count of 2 hits the second match alone, 0 hits every match, and a star at the
  // end matches any rest of the line.
  config.faults = {
      {"AT$S", Fault::Action::Error, 2, "", 0},
      {"ATI3", Fault::Action::Silence, 0, "", 0},
      {"AT$A*", Fault::Action::Garbage, 0, "\r\nBUSY\r\n", 0},
      {"AT$D2?", Fault::Action::Slow, 0, "", 25},
  };
  SimulatedAdapter adapter(config);
  EXPECT_EQ(Send(adapter, "AT$S\r"), "AT$S\r" + kOk);
  EXPECT_EQ(Send(adapter, "AT$S\r"), "AT$S\r" + kError);
  EXPECT_EQ(Send(adapter, "AT$S\r"), "AT$S\r" + kOk);
  // Silence drops the echo too, whereas the garbage answer below still comes after it.
  EXPECT_EQ(Send(adapter, "ATI3\r"), "");
  EXPECT_EQ(Send(adapter, "AT$A1=1\r"), "AT$A1=1\r\r\nBUSY\r\n");
  EXPECT_EQ(adapter.Value("$A1"), "0");  // refused commands change nothing
  // Receive is called directly because the delay is part of the output that Send throws away.
  const auto slow = adapter.Receive("AT$D2?\r");
  ASSERT_EQ(slow.size(), 1u);
  EXPECT_EQ(slow[0].byteDelayMs, 25);
  EXPECT_EQ(slow[0].bytes, "AT$D2?\r" + Info("AT$D2 = 0") + kOk);
  // Commands are recorded whatever fault they met, even the one that got no answer.
  EXPECT_EQ(adapter.Transcript(),
            (std::vector<std::string>{"AT$S", "AT$S", "AT$S", "ATI3", "AT$A1=1", "AT$D2?"}));
}

// A muted command is carried out and only its echo and answer are missing: $A8 really changes and
// download mode opens. The fault belongs to the command line, so the confirmation at the end of
// the download is sent as usual.
TEST(SimulatedAdapterFaults, MutedDownloadCommandStillOpensDownloadMode) {
  SimConfig config;
  config.faults = {{"AT&#K58", Fault::Action::Mute, 0, "", 0},
                   {"AT$A8=1", Fault::Action::Mute, 0, "", 0}};
  SimulatedAdapter adapter(config);
  EXPECT_EQ(Send(adapter, "AT$A8=1\r"), "");
  EXPECT_EQ(adapter.Value("$A8"), "1");
  EXPECT_EQ(Send(adapter, "AT&#K58\r"), "");
  EXPECT_EQ(Send(adapter, std::string(600, 'z')), "");
  EXPECT_TRUE(adapter.AwaitsDownloadEnd());
  EXPECT_EQ(adapter.FinishDownload().bytes, kOk);
}

TEST(SimulatedAdapterFaults, ReconfigureKeepsSettingsAndRestartsFaultCounts) {
  SimConfig config = Quiet();
  config.faults = {{"AT$S", Fault::Action::Error, 2, "", 0}};
  SimulatedAdapter adapter(config);
  // Uses up the first match of the fault. If the count went on over Reconfigure, the next AT$S
  // would be the second match and fail; it succeeds, and the one after it fails.
  Send(adapter, "AT$S\rAT$A8=1\r");
  config.verboseCodes = false;
  config.version = "1.00";
  adapter.Reconfigure(config);
  EXPECT_EQ(Send(adapter, "AT$S\r"), "0\r");  // the first match again
  EXPECT_EQ(Send(adapter, "AT$S\r"), "4\r");
  EXPECT_EQ(adapter.Value("$A8"), "1");
  // Version 1.00 has no $D80, so the new version applies at once, while $A8 above kept its value.
  EXPECT_EQ(Send(adapter, "AT$D80?\r"), "4\r");
}

}  // namespace
}  // namespace k58::sim
