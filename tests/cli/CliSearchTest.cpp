// Finding the adapter from the command line, on a scripted line with the
// virtual clock: the two-second silences of the search cost no real time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include <algorithm>
#include <functional>

#include "CliFixtures.h"
#include "ScriptedAdapter.h"
#include "link/SerialPort.h"
#include "support/OddFiles.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

// Runs whole k58ta command lines against a scripted device and checks the exit code, the two
// output texts and what reached the port. Run hands the fixture's one device and one clock to
// RunK58ta, so opens add up over several runs in a test and a closing check of OpenCount covers
// them all. A test sets responder or FailOpen before it calls Run. The clock is declared ahead of
// the device because the device is constructed from it.
class CliSearchTest : public ::testing::Test {
 protected:
  test::CliResult Run(std::vector<std::string> args,
                      cli::Language language = cli::Language::English, bool progress = false,
                      const std::string& comPortFile = "") {
    return test::RunK58ta(args, device, clock, language, progress, comPortFile);
  }
  VirtualClock clock;
  ScriptedDevice device{clock};
};

TEST_F(CliSearchTest, NoAnswerAtAnySpeedIsReportedAfterEveryAttempt) {
  const test::CliResult result = Run({"info"}, cli::Language::English, true);
  EXPECT_EQ(result.code, cli::kExitNoAdapter);
  // The comparison is exact: eighteen times the identification request and nothing of the command
  // itself, with 9600 as the speed left set at the end.
  EXPECT_EQ(device.Lines(), std::vector<std::string>(18, "ATI3"));
  EXPECT_EQ(device.Speed(), 9600);
  EXPECT_EQ(device.OpenedPath(), "/dev/ttyS0");
  // The progress text starts with a carriage return and ends by erasing the rest of the line, so
  // each one overwrites the last.
  EXPECT_NE(result.err.find("\rlooking for the adapter on COM1 (/dev/ttyS0) at 57600 bit/s\x1b[K"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(result.err.ends_with("k58ta: no adapter answers on COM1 (/dev/ttyS0) at any speed\n"))
      << result.err;
  EXPECT_TRUE(result.out.empty());
}

// An adapter set to 9600 bit/s, the slowest speed: the first call pays the
// silences of every faster one, the next call on that device starts where it
// answered. The speed of every identification is recorded.
class RememberedSpeed : public ::testing::Test {
 protected:
  RememberedSpeed() {
    adapter.fault = [this](std::size_t, const std::string& line) -> std::optional<std::string> {
      if (line == "ATI3") speeds.push_back(adapter.device.Speed());
      if (adapter.device.Speed() != answersAt) return std::string();  // garbage to it: silence
      return std::nullopt;
    };
  }
  // `info` on the device, with the speeds it tried and the seconds it took.
  test::CliResult Info(std::vector<std::string> more = {}, const std::string& device = "/dev/ttyUSB0") {
    speeds.clear();
    const double start = adapter.clock.Elapsed();
    std::vector<std::string> args = {"--device", device, "info"};
    args.insert(args.end(), more.begin(), more.end());
    const test::CliResult result =
        test::RunK58ta(args, adapter.device, adapter.clock, cli::Language::English, false, "", "",
                       NineUarts(), test::FixedLocalTime, file);
    seconds = adapter.clock.Elapsed() - start;
    return result;
  }
  // Every speed from the fastest down to the adapter's, three times each but
  // the adapter's; then info's own ATI3.
  static std::vector<int> FullSearch() {
    std::vector<int> tried;
    for (const int speed : {230400, 115200, 57600, 38400, 19200}) tried.insert(tried.end(), 3, speed);
    return tried;
  }

  test::TempFolder folder;
  std::string file = folder.File("state/k58ta/line-speeds");
  test::ScriptedAdapter adapter;
  int answersAt = 9600;
  std::vector<int> speeds;
  double seconds = 0;
};

TEST_F(RememberedSpeed, TheSpeedThatAnsweredLastOnADeviceIsTriedFirstThere) {
  ASSERT_EQ(Info().code, cli::kExitOk);
  std::vector<int> full = FullSearch();
  full.insert(full.end(), {9600, 9600});
  EXPECT_EQ(speeds, full);
  EXPECT_GE(seconds, 30.0);
  EXPECT_EQ(test::TempFolder::Read(file), "9600 /dev/ttyUSB0\n");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // One attempt, not sixteen.
  ASSERT_EQ(Info().code, cli::kExitOk);
  EXPECT_EQ(speeds, (std::vector<int>{9600, 9600}));
  EXPECT_LT(seconds, 5.0);

  // Another device knows nothing of it; each keeps its own.
  ASSERT_EQ(Info({}, "/dev/ttyUSB1").code, cli::kExitOk);
  EXPECT_EQ(speeds.size(), full.size());
  EXPECT_EQ(test::TempFolder::Read(file), "9600 /dev/ttyUSB1\n9600 /dev/ttyUSB0\n");

  // The adapter changed to 57600: the remembered speed first, then the
  // others from the fastest down, and the new one kept.
  answersAt = 57600;
  ASSERT_EQ(Info().code, cli::kExitOk);
  EXPECT_EQ(speeds, (std::vector<int>{9600, 9600, 9600, 230400, 230400, 230400, 115200, 115200,
                                      115200, 57600, 57600}));
  EXPECT_EQ(test::TempFolder::Read(file), "57600 /dev/ttyUSB0\n9600 /dev/ttyUSB1\n");
}

TEST_F(RememberedSpeed, SpeedTriesThatSpeedAloneAndItIsKeptWhenItAnswers) {
  const test::CliResult wrong = Info({"--speed", "230400"});
  EXPECT_EQ(wrong.code, cli::kExitNoAdapter);
  EXPECT_EQ(speeds, std::vector<int>(3, 230400));
  EXPECT_EQ(wrong.err,
            "k58ta: no adapter answers on /dev/ttyUSB0 at 230400 bit/s, the only speed --speed "
            "lets it try\n");
  EXPECT_FALSE(std::filesystem::exists(file)) << "a speed that did not answer was kept";

  ASSERT_EQ(Info({"--speed", "9600"}).code, cli::kExitOk);
  EXPECT_EQ(speeds, (std::vector<int>{9600, 9600}));
  ASSERT_EQ(Info().code, cli::kExitOk);
  EXPECT_EQ(speeds, (std::vector<int>{9600, 9600}));
}

// The file is the program's own, but anything may be found under its name:
// whatever it holds, the search goes on as without it, and a file that can
// be replaced is replaced by a sound one.
TEST_F(RememberedSpeed, ABrokenFileIsNoHarm) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string text;
    bool folder;
    bool rewritten;
  } cases[] = {
      {"garbage", "\x00\xff\n fast /dev/ttyUSB0\n1200 /dev/ttyUSB0\n9600\n"s, false,
       true},
      {"a speed no search tries", "460800 /dev/ttyUSB0\n", false, true},
      {"a folder", "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder.File("state"));
    std::filesystem::create_directories(folder.File("state/k58ta"));
    if (c.folder) {
      std::filesystem::create_directory(file);
    } else {
      std::ofstream(file, std::ios::binary) << c.text;
    }
    ASSERT_EQ(Info().code, cli::kExitOk);
    std::vector<int> full = FullSearch();
    full.insert(full.end(), {9600, 9600});
    EXPECT_EQ(speeds, full);
    if (c.rewritten) {
      EXPECT_EQ(test::TempFolder::Read(file), "9600 /dev/ttyUSB0\n");
    }
  }
}

// Searches that find no adapter for a reason of their own say it, on the
// virtual clock: a GPS receiver ends the search within seconds, a line that
// takes no speed hears no line, a UART that cannot run at a speed is not
// tried at it, a handshake that holds every byte and a pulled cable end the
// search at once.
TEST(CliSearch, ASearchWithoutAnAdapterSaysWhatItFound) {
  const std::string gps =
      "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n";
  const std::vector<std::string> fifteen(15, "ATI3");
  const struct {
    const char* name;
    std::function<void(ScriptedDevice&)> line;
    cli::Language language;
    int code;
    std::string said;
    std::vector<std::string> lines;
    double within;  // virtual seconds
  } rows[] = {
      {"a GPS receiver",
       [&](ScriptedDevice& d) {
         for (int second = 0; second < 3 * 3600; ++second) d.Feed(gps, second);
       },
       cli::Language::English, cli::kExitNoAdapter,
       "k58ta: something on COM1 (/dev/ttyS0) sends without pause: it is not the adapter\n",
       {"ATI3"}, 20.0},
      {"a GPS receiver, in Japanese",
       [&](ScriptedDevice& d) {
         for (int second = 0; second < 3 * 3600; ++second) d.Feed(gps, second);
       },
       cli::Language::Japanese, cli::kExitNoAdapter,
       "k58ta: COM1（/dev/ttyS0） では何かが休みなく送信を続けています。ＴＡではありません\n",
       {"ATI3"}, 20.0},
      {"no speed can be set", [](ScriptedDevice& d) { d.FailSetSpeed = true; },
       cli::Language::English, cli::kExitNoAdapter,
       "k58ta: COM1 (/dev/ttyS0) takes none of the line speeds from 9600 to 230400 bit/s; no line "
       "was sent\n",
       {}, 5.0},
      {"a UART that cannot run at 230400",
       [](ScriptedDevice& d) { d.RefusedSpeeds = {230400}; }, cli::Language::English,
       cli::kExitNoAdapter,
       "k58ta: no adapter answers on COM1 (/dev/ttyS0) at the speeds it can run at; COM1 "
       "(/dev/ttyS0) cannot run at 230400 bit/s; the adapter may be set to it\n",
       fifteen, 60.0},
      {"a line that cannot run at the two fastest, in Japanese",
       [](ScriptedDevice& d) { d.RefusedSpeeds = {230400, 115200}; }, cli::Language::Japanese,
       cli::kExitNoAdapter,
       "k58ta: COM1（/dev/ttyS0） では設定できる速度でＴＡが応答しません。COM1（/dev/ttyS0） は "
       "230400, 115200 bit/s に設定できません。ＴＡがその速度に設定されている可能性があります\n",
       std::vector<std::string>(12, "ATI3"), 60.0},
      {"the handshake holds every byte", [](ScriptedDevice& d) { d.HoldOutput = true; },
       cli::Language::English, cli::kExitNoAdapter,
       "k58ta: the adapter on COM1 (/dev/ttyS0) takes nothing: the handshake holds every byte (CTS "
       "stays low); is the adapter switched on, and does the cable carry the handshake lines "
       "(RTS/CTS)?\n",
       {}, 3.0},
      {"the cable is pulled during the search",
       [](ScriptedDevice& d) {
         d.responder = [&d](const std::string&) {
           d.Vanish();
           return std::string();
         };
       },
       cli::Language::English, cli::kExitNoAdapter,
       "k58ta: COM1 (/dev/ttyS0) vanished while the adapter was looked for: the cable was "
       "pulled\n",
       {"ATI3"}, 5.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    VirtualClock clock;
    ScriptedDevice device{clock};
    row.line(device);
    const test::CliResult result = test::RunK58ta({"info"}, device, clock, row.language);
    EXPECT_EQ(result.code, row.code);
    EXPECT_EQ(result.err, row.said);
    EXPECT_EQ(device.Lines(), row.lines);
    // No line went out at a speed the device did not take.
    for (int speed : device.LineSpeeds()) {
      EXPECT_EQ(std::count(device.RefusedSpeeds.begin(), device.RefusedSpeeds.end(), speed), 0);
    }
    EXPECT_LT(clock.Elapsed(), row.within);
  }
}

// A port server that runs its device only at 9600 answers every other speed
// change with its own speed; the search says so instead of "no adapter".
TEST(CliSearch, APortServerThatRefusesSpeedsIsSaidToHaveRefusedThem) {
  VirtualClock clock;
  ScriptedDevice device{clock};
  device.RefusedSpeeds = {230400, 115200, 57600, 38400, 19200};
  const test::CliResult result =
      test::RunK58ta({"--device", "rfc2217://127.0.0.1:7000", "info"}, device, clock);
  EXPECT_EQ(result.code, cli::kExitNoAdapter);
  EXPECT_EQ(result.err,
            "k58ta: no adapter answers on rfc2217://127.0.0.1:7000 at the speeds its port server "
            "takes; the server refused 230400, 115200, 57600, 38400, 19200 bit/s; the adapter "
            "may be set to one of them\n");
  EXPECT_EQ(device.LineSpeeds(), std::vector<int>(3, 9600));
}

// Named with --speed, a speed the UART cannot run at sends nothing and says so.
TEST(CliSearch, ASpeedNamedThatTheLineCannotRunAtSendsNothing) {
  VirtualClock clock;
  ScriptedDevice device{clock};
  device.RefusedSpeeds = {230400};
  const test::CliResult result =
      test::RunK58ta({"--device", "/dev/ttyS1", "--speed", "230400", "info"}, device, clock);
  EXPECT_EQ(result.code, cli::kExitNoAdapter);
  EXPECT_EQ(result.err, "k58ta: /dev/ttyS1 cannot run at 230400 bit/s; no line was sent\n");
  EXPECT_TRUE(device.Lines().empty());
}

// The kind tells a script that the port went away, not that the adapter
// stayed silent.
TEST(CliSearch, ACablePulledDuringTheSearchIsThePortsFailure) {
  VirtualClock clock;
  ScriptedDevice device{clock};
  device.responder = [&device](const std::string&) {
    device.Vanish();
    return std::string();
  };
  const test::CliResult result = test::RunK58ta({"--json", "info"}, device, clock);
  EXPECT_EQ(result.code, cli::kExitNoAdapter);
  EXPECT_NE(result.out.find("\"kind\": \"port\""), std::string::npos) << result.out;
}

TEST_F(CliSearchTest, AnAdapterWhoseUpdateDidNotFinishIsRefusedAfterIdentification) {
  device.responder = [](const std::string& line) {
    return line == "ATI3" ? std::string("ATI3\r\r\nATI3 = ROM Version V0.00\r\n\r\nOK\r\n")
                          : std::string("\r\nERROR\r\n");
  };
  const test::CliResult result = Run({"--device", "/dev/ttyUSB3", "show"}, cli::Language::Japanese);
  EXPECT_EQ(result.code, cli::kExitUpdateOnly);
  EXPECT_EQ(device.Lines(), std::vector<std::string>{"ATI3"});
  EXPECT_EQ(device.OpenedPath(), "/dev/ttyUSB3");
  EXPECT_EQ(result.err,
            "k58ta: ＱＮＴミルトＫ－５８ＴＡがバージョンアップ未完状態のため、"
            "バージョンアップ以外の機能を実行することができません。\n");
}

TEST_F(CliSearchTest, APortThatCannotBeOpenedIsNamed) {
  device.FailOpen = true;
  // COM numbers count from 1 and ttyS devices from 0, so 4 becomes /dev/ttyS3.
  const test::CliResult result = Run({"--port", "4", "store"});
  EXPECT_EQ(result.code, cli::kExitNoAdapter);
  // Why, once.
  EXPECT_TRUE(result.err.starts_with("k58ta: COM4 is /dev/ttyS3")) << result.err;
  // Searching from position 1 passes over the prefix at 0; a hit would be a second message.
  EXPECT_EQ(result.err.find("k58ta:", 1), std::string::npos) << result.err;
  EXPECT_TRUE(device.Lines().empty());
}

TEST_F(CliSearchTest, TheLastUsedPortIsReadAndLeftAsItWas) {
  test::TempFolder folder;
  const std::string file = folder.Write("COMPORT.DAT", "7\r\n");
  device.FailOpen = true;
  Run({"info"}, cli::Language::English, false, file);
  // With no --port given the 7 in the file chooses the port, and 7 - 1 gives ttyS6. The path is
  // recorded although the open fails.
  EXPECT_EQ(device.OpenedPath(), "/dev/ttyS6");
  EXPECT_EQ(test::TempFolder::Read(file), "7\r\n");
}

TEST_F(CliSearchTest, AnUnsoundBackupIsRefusedBeforeThePortIsOpened) {
  test::TempFolder folder;
  const std::string file = folder.Write("bad.json", "{\"format\": \"k58ta-settings\",");
  for (const char* command : {"restore", "diff"}) {
    const test::CliResult result = Run({command, file});
    EXPECT_EQ(result.code, cli::kExitFileError);
    EXPECT_NE(result.err.find(file + ": line 1, column "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("nothing was sent"), std::string::npos) << result.err;
  }
  EXPECT_EQ(device.OpenCount(), 0);
}

// A FIFO held k58ta before it reached the port; a huge file filled memory.
TEST_F(CliSearchTest, AnOddFileToRestoreOrCompareIsRefusedBeforeThePortIsOpened) {
  test::TempFolder folder;
  const std::string file = folder.File("settings.json");
  const struct {
    const char* english;
    const char* japanese;
  } said[] = {
      {"not a regular file but a FIFO", "通常のファイルではありません"},
      {"not a regular file but a folder", "通常のファイルではありません"},
      {"1048577 bytes, more than the 1048576 allowed",
       "大きすぎます（1048577 バイト、上限 1048576 バイト）"},
      {"Too many levels of symbolic links", "Too many levels of symbolic links"},
  };
  for (const test::OddFile& odd : test::kOddFiles) {
    test::MakeOddFile(odd.kind, file, kLargestBackup);
    for (const char* command : {"restore", "diff"}) {
      SCOPED_TRACE(std::string(odd.what) + " " + command);
      const test::CliResult english = Run({command, file});
      EXPECT_EQ(english.code, cli::kExitFileError);
      EXPECT_EQ(english.err, "k58ta: cannot read " + file + ": " +
                                 said[static_cast<int>(odd.kind)].english + "\n");
      const test::CliResult japanese = Run({command, file}, cli::Language::Japanese);
      EXPECT_EQ(japanese.err, "k58ta: " + file + " を読めません: " +
                                  said[static_cast<int>(odd.kind)].japanese + "\n");
    }
  }
  EXPECT_EQ(device.OpenCount(), 0);
}

// COMPORT.DAT is read only when it decides the port: a FIFO under that name
// held `k58ta --device PATH info` though the file had nothing to say.
TEST_F(CliSearchTest, TheLastUsedPortIsReadOnlyWhenItDecidesThePort) {
  test::TempFolder folder;
  const std::string file = folder.File("COMPORT.DAT");
  for (const test::OddFile& odd : test::kOddFiles) {
    SCOPED_TRACE(odd.what);
    test::MakeOddFile(odd.kind, file, 1 << 20);
    device.FailOpen = true;
    for (const std::vector<std::string>& named :
         {std::vector<std::string>{"--device", "/dev/ttyUSB7", "info"},
          std::vector<std::string>{"--port", "4", "info"}}) {
      const test::CliResult result = Run(named, cli::Language::English, false, file);
      EXPECT_EQ(result.code, cli::kExitNoAdapter);
      EXPECT_EQ(result.err.find("COMPORT.DAT"), std::string::npos) << result.err;
    }
    // Deciding, it is read without waiting; what it cannot give is said.
    const test::CliResult result = Run({"info"}, cli::Language::English, false, file);
    EXPECT_EQ(device.OpenedPath(), "/dev/ttyS0");
    if (odd.kind == test::OddKind::Oversized) continue;  // a long file is no fault
    EXPECT_TRUE(result.err.starts_with("k58ta: cannot read " + file + ": ")) << result.err;
  }
}

TEST_F(CliSearchTest, UsageFaultsExitWithTwoAndHelpIsInTheUsersLanguage) {
  EXPECT_EQ(Run({"--bogus"}).code, cli::kExitUsage);
  const test::CliResult english = Run({"--help"});
  EXPECT_EQ(english.code, cli::kExitOk);
  EXPECT_TRUE(english.out.starts_with("usage: k58ta ")) << english.out;
  const test::CliResult japanese = Run({"-h"}, cli::Language::Japanese);
  EXPECT_TRUE(japanese.out.starts_with("使い方: k58ta ")) << japanese.out;
  for (const test::CliResult* help : {&english, &japanese}) {
    for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  ", "  6  "})
      EXPECT_NE(help->out.find(code), std::string::npos) << code;
    // The malformed-address error sends people here.
    for (const char* address : {"rfc2217://", "tcp://", "[::1]"})
      EXPECT_NE(help->out.find(address), std::string::npos) << address;
  }
  EXPECT_EQ(device.OpenCount(), 0);
}

}  // namespace
}  // namespace k58
