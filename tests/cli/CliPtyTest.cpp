// Every k58ta command against a simulated adapter over a pty.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "CliPtyRig.h"

namespace k58 {
namespace {

using test::CliResult;

// The line of a table that starts with the register.
std::string LineOf(const std::string& text, const std::string& reg) {
  // The leading newline ties the match to the start of a line, so a register on the very first
  // line of the text is not found. The space after it keeps a short name from matching a longer
  // one. A missing register gives an empty string, which the partial diff test relies on.
  const std::size_t at = text.find("\n" + reg + " ");
  if (at == std::string::npos) return {};
  // The match begins at the newline, hence the two subtractions of one. In "x\n$A8 0\n" the match
  // is at 1 and the next newline at 7, so 7 - 1 - 1 = 5 characters are taken, "$A8 0".
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

class Commands : public test::CliPtyRig {};

TEST_F(Commands, ShowListsEveryEntryWithTheDialogsLabelAndWords) {
  sim::SimServer& adapter = Serve();
  // $A8 and $B8 are the same setting for the two TEL ports. Giving them different values shows
  // that each row carries its own port's label and its own value.
  adapter.WithAdapter([](sim::SimulatedAdapter& a) { a.SetValue("$B8", "1"); });
  const CliResult show = Run(adapter, {"show"}, cli::Language::Japanese);
  ASSERT_EQ(show.code, 0) << show.err;
  EXPECT_TRUE(show.out.starts_with("バージョン  ROM Version V1.60\n製品名称  ")) << show.out;
  const std::string a8 = LineOf(show.out, "$A8");
  EXPECT_NE(a8.find(" ＴＥＬ１ポート設定 呼出信号設定 "), std::string::npos) << a8;
  EXPECT_TRUE(a8.ends_with(" 0   呼出信号１")) << a8;  // under "値", two columns wide
  const std::string b8 = LineOf(show.out, "$B8");
  EXPECT_NE(b8.find(" ＴＥＬ２ポート設定 呼出信号設定 "), std::string::npos) << b8;
  EXPECT_TRUE(b8.ends_with(" 1   呼出信号２")) << b8;
  // One line per entry, plus four more, among them the version and the product name.
  EXPECT_EQ(std::count(show.out.begin(), show.out.end(), '\n'),
            static_cast<long>(EntryPlaces().size()) + 4);

  // An adapter with older firmware lacks some entries. The JSON must still list them, with null
  // for the value, so its length does not depend on the version.
  sim::SimConfig old;
  old.version = "1.00";
  // The server Serve returns is kept by the fixture, so the reference stays good after this
  // statement.
  const CliResult json = Run(Serve(old), {"show", "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  const auto all = nlohmann::json::parse(json.out);
  EXPECT_EQ(all["version"], "ROM Version V1.00");
  ASSERT_EQ(all["entries"].size(), EntryPlaces().size());
  for (const auto& entry : all["entries"]) {
    const std::string reg = entry["register"];
    EXPECT_EQ(entry["value"].is_null(), !ReadOutFills(reg, 1.0f)) << reg;
    if (reg == "$A8") {
      EXPECT_EQ(entry["setting"], "ＴＥＬ１ポート設定 呼出信号設定");
      EXPECT_EQ(entry["value"], 0);
      EXPECT_EQ(entry["shown"], "呼出信号１");
    }
  }
}

TEST_F(Commands, DiffNamesEachDifferenceInTheDialogsWordsAndExitsOneForAny) {
  sim::SimServer& adapter = Serve();
  const std::string file = folder.File("k58ta.json");
  ASSERT_EQ(Run(adapter, {"backup", file}).code, 0);
  const CliResult same = Run(adapter, {"diff", file});
  EXPECT_EQ(same.code, cli::kExitOk) << same.err;
  EXPECT_EQ(same.out, "no difference\n");

  // The adapter changes after the backup was taken, which fixes the direction of the arrow: its
  // present value, 1, stands on the left and the file's 0 on the right.
  adapter.WithAdapter([](sim::SimulatedAdapter& a) {
    a.SetValue("$A8", "1");
    a.SetValue("$E2", "0312345678");
  });
  const CliResult differ = Run(adapter, {"diff", file});
  EXPECT_EQ(differ.code, cli::kExitDifferent) << differ.err;
  const std::string a8 = LineOf(differ.out, "$A8");
  EXPECT_NE(a8.find(" ＴＥＬ１ポート設定 呼出信号設定 "), std::string::npos) << differ.out;
  EXPECT_TRUE(a8.ends_with(" 1 (呼出信号２)  →  0 (呼出信号１)")) << a8;
  const std::string e2 = LineOf(differ.out, "$E2");
  EXPECT_NE(e2.find(" 0312345678 "), std::string::npos) << differ.out;
  EXPECT_TRUE(e2.ends_with("→")) << e2;  // empty in the file
  EXPECT_TRUE(differ.out.ends_with("2 differences\n")) << differ.out;
}

// A file that names a few settings is compared on those: what it leaves out
// is counted in one line, not listed.
TEST_F(Commands, DiffAgainstAPartialFileListsWhatDiffersAndCountsTheRest) {
  sim::SimServer& adapter = Serve();
  const std::string whole = folder.File("whole.json");
  ASSERT_EQ(Run(adapter, {"backup", whole}).code, 0);
  // The ordered type keeps the keys in the order of the backup; the plain json type would sort
  // them when the cut-down file is written.
  nlohmann::ordered_json partial = nlohmann::ordered_json::parse(test::TempFolder::Read(whole));
  // Counted before the entries are replaced. Two are kept, so held - 2 is the number the file
  // leaves out.
  const std::size_t held = partial["entries"].size();
  nlohmann::ordered_json kept = nlohmann::ordered_json::object();
  for (const char* reg : {"$A8", "$B8"}) kept[reg] = partial["entries"][reg];
  partial["entries"] = kept;
  const std::string file = folder.Write("partial.json", partial.dump(2));
  // Of the two registers in the file one now differs and one does not, so both outcomes are seen
  // in a single run.
  adapter.WithAdapter([](sim::SimulatedAdapter& a) { a.SetValue("$A8", "1"); });

  const CliResult text = Run(adapter, {"diff", file});
  EXPECT_EQ(text.code, cli::kExitDifferent) << text.err;
  const std::string left = std::to_string(held - 2);
  EXPECT_NE(LineOf(text.out, "$A8").find("→  0 (呼出信号１)"), std::string::npos) << text.out;
  EXPECT_EQ(LineOf(text.out, "$B8"), "") << "a setting that does not differ is listed";
  EXPECT_TRUE(text.out.ends_with("\n" + left +
                                 " settings not in the file (they keep the adapter's values)\n"
                                 "1 differences\n"))
      << text.out;
  // The line ahead of the $A8 row, the row itself, the count of settings left out and the total:
  // four lines, however many settings the file lacks.
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 4) << text.out;

  const CliResult json = Run(adapter, {"diff", file, "--json"});
  EXPECT_EQ(json.code, cli::kExitDifferent) << json.err;
  const auto document = nlohmann::json::parse(json.out);
  EXPECT_EQ(document["notInFileCount"], held - 2);
  // The JSON form lists the settings left out as well as counting them, unlike the text.
  EXPECT_EQ(document["notInFile"].size(), held - 2);
  EXPECT_EQ(document["differences"].size(), 1u);
}

TEST_F(Commands, BackupIsWrittenWholeOrNotAtAll) {
  sim::SimServer& adapter = Serve();
  const CliResult nowhere = Run(adapter, {"backup", "/nonexistent-folder/k58ta.json"});
  EXPECT_EQ(nowhere.code, cli::kExitFileError);
  EXPECT_TRUE(adapter.Transcript().empty()) << "the read-out ran for a file that cannot be made";
  // Nor for a folder, which no file could replace, or a device, which one
  // must not; the target is left as it was.
  for (const std::string& target : {folder.File(""), std::string("/dev/null")}) {
    const CliResult odd = Run(adapter, {"backup", target});
    EXPECT_EQ(odd.code, cli::kExitFileError);
    EXPECT_TRUE(odd.err.starts_with("k58ta: cannot write " + target + ": not a regular file but "))
        << odd.err;
    // The same server is used for the runs before this one, so an empty transcript also shows that
    // they sent nothing.
    EXPECT_TRUE(adapter.Transcript().empty()) << target;
  }
  // Moving a finished file over the target would have put a regular file in place of the device,
  // which a process with enough rights could do.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  const std::string file = folder.Write("k58ta.json", "an older backup");
  sim::SimConfig failing;
  // The fault strikes at one query in the course of the read-out, after the target has been
  // accepted, so the failure comes while a backup is under way.
  failing.faults.emplace_back("AT$D65?", sim::Fault::Action::Error);
  const CliResult failed = Run(Serve(failing), {"backup", file});
  EXPECT_EQ(failed.code, cli::kExitAdapterError);
  EXPECT_NE(failed.err.find("reading the settings failed after "), std::string::npos);
  EXPECT_EQ(test::TempFolder::Read(file), "an older backup");
  // The older backup is the one entry expected; a temporary file left by the failed run would make
  // it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("")),
                          std::filesystem::directory_iterator()),
            1)
      << "a half-made file was left behind";
}

TEST_F(Commands, ChargesLogInfoAndStore) {
  sim::SimConfig config;
  config.stateFile = folder.File("state.txt");
  sim::SimServer& adapter = Serve(config);

  const CliResult charges = Run(adapter, {"charges"}, cli::Language::Japanese);
  ASSERT_EQ(charges.code, 0) << charges.err;
  EXPECT_NE(charges.out.find("ＴＥＬ１ポート  10 円"), std::string::npos) << charges.out;
  EXPECT_NE(charges.out.find("合計"), std::string::npos);
  EXPECT_TRUE(charges.out.ends_with("2020 円\n")) << charges.out;

  const CliResult log = Run(adapter, {"log"});
  ASSERT_EQ(log.code, 0) << log.err;
  EXPECT_TRUE(log.out.starts_with("01 12/01 09:15:02 TEL1 OUT 0312345678")) << log.out;
  EXPECT_NE(log.out.find("09012345678           00:00:45"), std::string::npos) << log.out;
  EXPECT_EQ(std::count(log.out.begin(), log.out.end(), '\n'), 4);

  const CliResult info = Run(adapter, {"info"});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_EQ(info.out, "version       ROM Version V1.60\nproduct name  QNT MILTO K-58TA\n");

  // The reading commands above must not have saved anything. The file's appearance after store
  // then shows that AT$S reached the simulated adapter and took effect.
  EXPECT_FALSE(std::filesystem::exists(config.stateFile));
  const CliResult store = Run(adapter, {"store"});
  EXPECT_EQ(store.code, 0) << store.err;
  EXPECT_TRUE(std::filesystem::exists(config.stateFile));
  const std::vector<std::string> heard = adapter.Transcript();
  // The transcript spans the commands run on this server, so a count of one also rules out a store
  // by charges, log or info.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "AT$S"), 1);
  EXPECT_EQ(heard.back(), "AT$S");

  sim::SimConfig refusing;
  refusing.faults.emplace_back("AT$S", sim::Fault::Action::Error);
  const CliResult refused = Run(Serve(refusing), {"store"});
  EXPECT_EQ(refused.code, cli::kExitAdapterError);
  EXPECT_EQ(refused.err, "k58ta: the adapter refused AT$S\n");
}

TEST_F(Commands, ATraceHoldsEveryLineBothWaysAndOnlyWhenAskedFor) {
  sim::SimServer& adapter = Serve();
  const std::string trace = folder.File("trace.txt");
  ASSERT_EQ(Run(adapter, {"--trace", trace, "info"}).code, 0);
  const std::string text = test::TempFolder::Read(trace);
  EXPECT_TRUE(text.starts_with("# k58ta trace, started ")) << text;
  EXPECT_NE(text.find(" ! opened " + adapter.SlavePath() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" ! speed 230400 bit/s\n"), std::string::npos);
  EXPECT_NE(text.find(" > ATI4<CR>\n"), std::string::npos);
  // The echo comes back on the receiving side, so the traced answer starts with the command and
  // its CR before the adapter's own text.
  EXPECT_NE(text.find(" < ATI4<CR><CR><LF>ATI4 = QNT MILTO K-58TA<CR><LF><CR><LF>OK<CR><LF>\n"),
            std::string::npos)
      << text;
  // The close is recorded too, so the trace has to outlive the port's closing.
  EXPECT_TRUE(text.ends_with(" ! closed\n")) << text;

  const CliResult unwritable = Run(adapter, {"--trace", "/nonexistent-folder/t.txt", "info"});
  EXPECT_EQ(unwritable.code, cli::kExitFileError);
  EXPECT_EQ(unwritable.err,
            "k58ta: cannot write /nonexistent-folder/t.txt: No such file or directory\n");
}

TEST_F(Commands, ProgressGoesToATerminalOnlyAndIsClearedAfterwards) {
  sim::SimServer& adapter = Serve();
  // With progress off this run stands for output that is not a terminal, and its standard output
  // is the reference for the run below.
  const CliResult quiet = Run(adapter, {"show"});
  EXPECT_EQ(quiet.err, "");
  const CliResult shown = Run(adapter, {"show"}, cli::Language::English, true);
  // The carriage return goes back to the start of the line and the escape sequence erases from the
  // cursor to its end, so a shorter text leaves no remains of a longer one.
  EXPECT_NE(shown.err.find("\rreading the settings: query 1 of 132\x1b[K"), std::string::npos);
  EXPECT_NE(shown.err.find("\rreading the settings: query 132 of 132\x1b[K"), std::string::npos);
  EXPECT_TRUE(shown.err.ends_with("\r\x1b[K")) << shown.err;
  EXPECT_EQ(shown.out, quiet.out);
}

// A GPS receiver on the line: a real pty that sends a sentence a second, in
// real time, as k58ta looks for the adapter on it. The answer's overall bound
// ends the search within seconds, where the silence rule alone would read
// for hours.
TEST(ChatterOnThePort, InfoEndsWithExitThreeAndSaysWhatItFound) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // ptsname returns storage that a later call may overwrite, so the path is copied at once. The
  // slave can be opened only after grantpt and unlockpt have succeeded.
  const std::string slave = ::ptsname(master);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  std::atomic<bool> stop = false;
  // From here to the join no ASSERT may leave the test: destroying a thread that can still be
  // joined ends the whole process.
  std::thread gps([&] {
    const std::string sentence =
        "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n";
    char drained[256];
    while (!stop) {
      // The master does not block, so a full buffer makes the write fail and ends the thread
      // instead of holding it where it could not see stop.
      if (::write(master, sentence.data(), sentence.size()) < 0) break;
      // The second between sentences is cut into ten waits of 100 ms, so stop is noticed within
      // about a tenth of a second and what k58ta sends is drained meanwhile.
      for (int tenth = 0; tenth < 10 && !stop; ++tenth) {
        while (::read(master, drained, sizeof drained) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
  });
  UnpausedClock clock;
  TermiosDevice device;
  // The steady clock is used because a change of the system time during the run would distort the
  // measured duration.
  const auto start = std::chrono::steady_clock::now();
  const CliResult result = test::RunK58ta({"--device", slave, "info"}, device, clock);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The order matters: the thread uses the master until it has ended, so it is told to stop and
  // joined before the descriptor is closed.
  stop = true;
  gps.join();
  ::close(master);
  EXPECT_EQ(result.code, cli::kExitNoAdapter);
  EXPECT_EQ(result.err,
            "k58ta: something on " + slave + " sends without pause: it is not the adapter\n");
  EXPECT_LT(took, 30.0);
}

}  // namespace
}  // namespace k58
