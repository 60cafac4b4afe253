// The adapter on another machine: Debian's ser2net serves a simulated
// adapter's pty on loopback, and k58ta reaches it by its network address.
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "CliPtyRig.h"
#include "platform/PortDevice.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedServer.h"
#include "support/Ser2net.h"

namespace k58 {
namespace {

using test::CliResult;
using test::Ser2net;
using Seconds = std::chrono::duration<double>;

// Runs k58ta against simulated adapters whose ptys ser2net serves on loopback. A test starts an
// adapter first, since the server needs its pty path, then passes the server's address to RunAt,
// which connects through a PortDevice. Results are checked from both ends: the exit status and
// output of k58ta, and the lines or bytes the simulated adapter received. Later tests swap the
// adapter or the server for a closed port, a host that does not reply or a scripted server.
class OverTheNetwork : public test::CliPtyRig {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running. The scripted-server test at the end uses
    // plain TEST, so it runs without ser2net too.
    if (Ser2net::Program().empty()) GTEST_SKIP() << "ser2net is not installed";
  }

  // ser2net in front of an adapter; the test fails when it does not start.
  Ser2net& Serve(sim::SimServer& adapter, Ser2net::Mode mode = Ser2net::Mode::Rfc2217,
                 int speed = 230400, bool kickOldUser = false) {
    // Held by pointer so that the returned reference stays valid when a second Serve call makes
    // the vector grow.
    servers_.push_back(std::make_unique<Ser2net>());
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this method
    // returns a reference. The test therefore goes on after a failed start.
    EXPECT_TRUE(servers_.back()->Start(adapter.SlavePath(), mode, speed, kickOldUser));
    return *servers_.back();
  }
  using CliPtyRig::Serve;

  // k58ta on an address, the link's own pauses and silences skipped.
  CliResult RunAt(const std::vector<std::string>& args,
                  NetDevice::Timeouts timeouts = NetDevice::Timeouts()) {
    // Clock and line are new for each run, so no connection carries over from one command to the
    // next. The wrapper is built from both, so it is declared last and destroyed first.
    FastForwardClock clock;
    PortDevice line(timeouts);
    QuietSkippingDevice device(line, clock);
    return test::RunK58ta(args, device, clock, cli::Language::English, false, "", backupFolder);
  }

  // As a member of the derived class this is destroyed before the base rig's own members.
  std::vector<std::unique_ptr<Ser2net>> servers_;
};

// A final newline adds no empty line, while blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The server is started at its default 230400 while the adapter listens at 57600, so the command
// can succeed only if k58ta changes the server's line speed over RFC 2217.
TEST_F(OverTheNetwork, TheSearchFindsAnAdapterAt57600ThroughTheSpeedSteps) {
  sim::SimConfig config;
  config.baud = 57600;
  sim::SimServer& adapter = Serve(config);
  Ser2net& server = Serve(adapter);
  const std::string trace = folder.File("trace.txt");

  const CliResult result = RunAt({"--device", server.Address(), "--trace", trace, "info"});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("ROM Version V1.60"), std::string::npos) << result.out;

  // Each step's speed reached the adapter's line: it heard nothing before 57600.
  std::vector<std::string> events;
  // Event lines carry " ! " after their prefix, and the 3 added to its position skips that marker,
  // leaving for example "speed 57600 bit/s". Lines starting with "#" are left out.
  for (const std::string& line : Lines(test::TempFolder::Read(trace))) {
    if (!line.starts_with("#") && line.find(" ! ") != std::string::npos)
      events.push_back(line.substr(line.find(" ! ") + 3));
  }
  // Fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "opened " + server.Address());
  std::vector<std::string> speeds;
  for (const std::string& e : events) {
    if (e.starts_with("speed ")) speeds.push_back(e);
  }
  // The whole list is compared, so a skipped step, a repeated one or a further change after 57600
  // fails the test.
  EXPECT_EQ(speeds, (std::vector<std::string>{"speed 230400 bit/s", "speed 115200 bit/s",
                                              "speed 57600 bit/s"}));
  const std::vector<std::string> heard = adapter.Transcript();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "ATI3");
}

TEST_F(OverTheNetwork, ARawTcpPortAtTheAdaptersSpeedServesEveryCommand) {
  sim::SimConfig config;
  config.baud = 57600;
  sim::SimServer& adapter = Serve(config);
  // A raw TCP connection has no way to set the line speed, so the server itself must be started at
  // the adapter's 57600.
  Ser2net& server = Serve(adapter, Ser2net::Mode::RawTcp, 57600);
  const CliResult result = RunAt({"--device", server.Address(), "info"});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("QNT MILTO K-58TA"), std::string::npos) << result.out;
}

// 512-byte blocks through the port server, and the adapter found again.
TEST_F(OverTheNetwork, AFirmwareUpdateArrivesWholeAndTheNewVersionIsReported) {
  sim::SimConfig config;
  // The simulated adapter starts as 1.40 and is to report 1.60 after the download, so the version
  // read afterwards shows that the update took effect.
  config.version = "1.40";
  config.updatedVersion = "1.60";
  config.downloadQuietMs = 300;
  sim::SimServer& adapter = Serve(config);
  Ser2net& server = Serve(adapter);
  std::string image;
  // i * 13 alone repeats every 256 bytes, which would make all 512-byte blocks alike. Adding i /
  // 512 gives each block its own content: block 0 starts with 0, block 1 with 1. A lost, doubled
  // or swapped block therefore shows. The 9000 bytes make 17 full blocks and a last one of 296,
  // and they include the value 255, which Telnet, and so RFC 2217, must escape.
  for (std::size_t i = 0; i < 9000; ++i) image += static_cast<char>((i * 13 + i / 512) % 256);
  const std::string file = folder.Write("fw.bin", image);

  const CliResult result = RunAt({"--device", server.Address(), "--json", "update", file});
  ASSERT_EQ(result.code, 0) << result.err;
  const auto doc = nlohmann::json::parse(result.out);
  EXPECT_EQ(doc["after"]["firmware"], "1.60");
  EXPECT_EQ(doc["transferred"], image.size());
  std::string received;
  // The bytes are copied out inside the callback, so the comparison below works on the test's own
  // string.
  adapter.WithAdapter([&](sim::SimulatedAdapter& a) { received = a.DownloadedBytes(); });
  EXPECT_EQ(received, image);
}

TEST_F(OverTheNetwork, ABackupRestoredOntoAnAdapterBehindAnotherServerLeavesEveryRegisterEqual) {
  sim::SimServer& source = Serve();
  sim::SimServer& target = Serve();
  // Moves the source away from the factory settings. Otherwise both adapters would already agree
  // and a restore that did nothing would pass.
  Unfactory(source);
  Ser2net& first = Serve(source);
  Ser2net& second = Serve(target);

  const std::string file = folder.File("over-the-network.json");
  const CliResult backup = RunAt({"--device", first.Address(), "backup", file});
  ASSERT_EQ(backup.code, 0) << backup.err;
  const CliResult restore = RunAt({"--device", second.Address(), "restore", file});
  ASSERT_EQ(restore.code, 0) << restore.err << restore.out;
  // Shows that the restore really sent settings to the second adapter, and not just that it ended
  // with status 0.
  EXPECT_FALSE(SetCommands(target).empty());

  // Read back over the ptys themselves, with the servers out of the way.
  first.Stop();
  // Both servers must be stopped before ReadBack, which uses the same ptys directly.
  second.Stop();
  const SettingsImage original = ReadBack(source);
  const SettingsImage cloned = ReadBack(target);
  std::size_t compared = 0;
  for (const EntryDefinition& entry : SettingsImage::Entries()) {
    // Registers that a read-out does not fill for this ROM version have no value to compare, so
    // they are passed over.
    if (!ReadOutFills(entry.reg, original.RomVersion)) continue;
    EXPECT_TRUE(cloned.SameValue(original, entry.reg)) << entry.reg;
    ++compared;
  }
  // Guards against a loop that skips nearly everything and so passes without having compared much.
  EXPECT_GT(compared, 100u);
}

TEST_F(OverTheNetwork, AServerStoppedInTheMiddleOfARestoreFailsItWithinSeconds) {
  sim::SimServer& source = Serve();
  sim::SimServer& target = Serve();
  Unfactory(source);
  const std::string file = folder.File("settings.json");
  // The backup is taken directly over the source's pty, so ser2net stands only between k58ta and
  // the target.
  ASSERT_EQ(Run(source, {"backup", file}).code, 0);
  Ser2net& server = Serve(target);

  // Only the flag is read while the thread runs and has to be atomic. The result and the finish
  // time are written before it and read after join(), which orders those accesses.
  std::atomic<bool> done = false;
  CliResult restore;
  std::chrono::steady_clock::time_point finished;
  std::thread k58ta([&] {
    restore = RunAt({"--device", server.Address(), "restore", file});
    finished = std::chrono::steady_clock::now();
    done = true;
  });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Three setting lines at the target show that the restore is under way. The short poll lets the
  // kill land soon after them, and the 30 seconds keep a stuck restore from holding this loop
  // forever.
  while (!done && SetCommands(target).size() < 3 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Sampled before the kill, since afterwards the thread may end because of it.
  const bool stoppedInTheMiddle = !done;
  const auto stopped = std::chrono::steady_clock::now();
  server.Kill();
  // Joined before any ASSERT: returning from the test with a joinable std::thread would call
  // std::terminate.
  k58ta.join();

  ASSERT_TRUE(stoppedInTheMiddle) << "the restore ended before the server could be stopped";
  // Real time from just before the kill to the end of the command. The skipping clock inside RunAt
  // does not affect it.
  EXPECT_LT(Seconds(finished - stopped).count(), 5.0);
  EXPECT_NE(restore.code, 0);
  EXPECT_EQ(restore.code, cli::kExitAdapterError);
  EXPECT_NE(restore.err.find("the line to the adapter on " + server.Address() + " was lost "),
            std::string::npos)
      << restore.err;
}

// A port server restarted while the program was idle (an update, a power
// cut): the connection it closed is let go, and the next line connects again.
TEST_F(OverTheNetwork, AServerRestartedBetweenTwoLinesIsReachedAgainAtTheNextLine) {
  sim::SimServer& adapter = Serve();
  Ser2net& first = Serve(adapter);
  // The second server has to listen on the same port, because the session goes on with the address
  // it was opened with.
  const int port = first.Port();
  FastForwardClock clock;
  PortDevice line;
  NoEventPump events;
  // The session is driven directly, because a k58ta run opens a connection of its own and could
  // not show one outliving its server.
  Session session{line, clock, events};
  ASSERT_TRUE(session.port.OpenDevice(first.Address()));
  ASSERT_TRUE(session.port.PreparePort());
  ASSERT_TRUE(session.port.SetPortSpeed(230400));
  ASSERT_TRUE(session.port.SetWriteTimeouts(0, 10000));
  session.link.EchoOn = true;
  session.link.VerboseCodes = true;
  ASSERT_TRUE(session.link.SendCommand("AT$A8=1"));

  // The first server must be gone before the second can take over its port and the adapter's pty.
  first.Kill();
  Ser2net again;
  ASSERT_TRUE(again.Start(adapter.SlavePath(), Ser2net::Mode::Rfc2217, 230400, false, port));
  // The test does not reopen the port: this one call has to notice the dead connection, connect
  // again and deliver the line.
  EXPECT_TRUE(session.link.SendCommand("AT$A8=0"));
  EXPECT_TRUE(session.port.IsOpen());
  const std::vector<std::string> heard = SetCommands(adapter);
  ASSERT_FALSE(heard.empty());
  // The answer alone is not enough; the adapter itself must have heard the new line last.
  EXPECT_EQ(heard.back(), "AT$A8=0");
}

// A loopback listener whose backlog is full and that never accepts: the
// kernel drops further connection attempts, as a host that does not reply
// would, without leaving the machine. (A connection that stands but hears
// nothing is a raw port, not a silent host.)
class SilentHost {
 public:
  SilentHost() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // The port in the address is still 0, so bind lets the kernel choose a free one and
    // getsockname writes it back into the address, which the fillers then connect to. If a step
    // fails, port_ stays 0 and the test stops on that.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 0) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
      port_ = ntohs(a.sin_port);
    // Linux still queues one connection with a backlog of 0, so four attempts are more than enough
    // to fill it. They are non-blocking because those that find no room would otherwise hold up
    // the constructor.
    for (int& filler : fillers_) {
      filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Gives the fillers' handshakes time to take up the queue before the test connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ~SilentHost() {
    for (int filler : fillers_) ::close(filler);
    ::close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::array<int, 4> fillers_{};
};

TEST_F(OverTheNetwork, AClosedPortOrASilentHostFailsAtOnceNamingTheAddress) {
  SilentHost silent;
  ASSERT_NE(silent.Port(), 0);
  const test::ClosedLoopbackPort closed;
  const test::ClosedLoopbackPort closedRaw;
  ASSERT_NE(closed.Port(), 0);
  const struct {
    const char* name;
    std::string address;
    const char* why;
    // The silent host gets a longer limit because nothing refuses the connection: only a timeout
    // can end the attempt, here the default one.
    double within;  // seconds
  } rows[] = {
      {"closed port", "rfc2217://127.0.0.1:" + std::to_string(closed.Port()),
       "connection refused: nothing serves port", 1.0},
      {"closed port, raw", "tcp://127.0.0.1:" + std::to_string(closedRaw.Port()),
       "connection refused", 1.0},
      {"silent host", "rfc2217://127.0.0.1:" + std::to_string(silent.Port()),
       "no answer from the host", 4.5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Set anew for each row and undone at the end of the loop body, so the next row does not see
    // this address.
    ScopedEnv com3("K58TA_COM3", row.address.c_str());
    const auto start = std::chrono::steady_clock::now();
    const CliResult result = RunAt({"--port", "3", "info"});
    const double took = Seconds(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.code, cli::kExitNoAdapter);
    EXPECT_LT(took, row.within);
    EXPECT_TRUE(result.err.starts_with("k58ta: COM3 is " + row.address +
                                       " (named in K58TA_COM3): " + row.why))
        << result.err;
    // The search starts at 1 to pass over the prefix at position 0, so any hit is a second
    // message.
    EXPECT_EQ(result.err.find("k58ta:", 1), std::string::npos) << "said twice: " << result.err;
  }
}

// A second client is turned away, as the README configures ser2net, and
// told in the server's own words, over either kind of port.
TEST_F(OverTheNetwork, APortInUseByAnotherClientIsSaidSoInTheServersWords) {
  for (const Ser2net::Mode mode : {Ser2net::Mode::Rfc2217, Ser2net::Mode::RawTcp}) {
    sim::SimServer& adapter = Serve();
    Ser2net& server = Serve(adapter, mode);
    SCOPED_TRACE(server.Address());
    // Stays open, without sending, while the command runs; this is what makes the port busy. It
    // closes at the end of each pass.
    NetDevice first;
    ASSERT_TRUE(first.Open(server.Address())) << first.LastOpenError();
    const auto start = std::chrono::steady_clock::now();
    const CliResult result = RunAt({"--device", server.Address(), "info"});
    EXPECT_LT(Seconds(std::chrono::steady_clock::now() - start).count(), 2.0);
    EXPECT_EQ(result.code, cli::kExitNoAdapter);
    EXPECT_EQ(result.err, "k58ta: " + server.Address() +
                              ": the server closed the connection at once, saying \"Port already "
                              "in use\".\n");
    // Neither client got a line through to the adapter: the first sends none and the second was
    // turned away.
    EXPECT_TRUE(adapter.Transcript().empty());
  }
}

TEST_F(OverTheNetwork, AMalformedAddressIsRefusedBeforeAnythingIsTried) {
  // The address lacks its port, and this must give the usage status rather than the one for a
  // missing adapter.
  const CliResult result = RunAt({"--device", "rfc2217://127.0.0.1", "info"});
  EXPECT_EQ(result.code, cli::kExitUsage);
  EXPECT_TRUE(
      result.err.starts_with("k58ta: rfc2217://127.0.0.1 is no network address: expected "
                             ":PORT after the host"))
      << result.err;
}

// Port servers that are broken or hostile, scripted on loopback: each ends
// k58ta within seconds with exit status 3 and says what the server did.
TEST(HostileServer, EachEndsTheSearchAndIsSaidForWhatItIs) {
  using test::ScriptedServer;
  const std::string sentence = "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7*76\r\n";
  const struct {
    const char* name;
    const char* scheme;
    ScriptedServer::Script script;
    std::string said;     // after "k58ta: ", the address standing for ADDRESS
    int identifications;  // "ATI3" lines the server heard
  } rows[] = {
      {"drips a byte every 1.5 s", "tcp",
       [](ScriptedServer& s) {
         while (s.Send("x")) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
       },
       "something on ADDRESS sends without pause: it is not the adapter\n", 1},
      {"never stops sending", "tcp",
       [&](ScriptedServer& s) {
         while (s.Send(sentence)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
       },
       "something on ADDRESS sends without pause: it is not the adapter\n", 1},
      {"never negotiates", "rfc2217", [](ScriptedServer& s) { s.Drain(); },
       "ADDRESS: it connected, but the server does not speak RFC 2217 (it agreed on no port "
       "control).\n  If the server sends raw bytes at the adapter's speed, name it "
       "tcp://127.0.0.1:",
       0},
      {"never answers a speed change", "rfc2217",
       [](ScriptedServer& s) {
         // Agreeing to port control gets k58ta past the negotiation, so the run fails at the speed
         // change, which is read but not answered.
         s.Agree();
         s.Drain();
       },
       "the port server of ADDRESS refused the line speed; no line was sent\n", 0},
      {"says why and closes", "tcp",
       [](ScriptedServer& s) {
         // The reason is sent before the close, so k58ta can quote it in its message.
         s.Send("Device open failure: No such file or directory\r\n");
         s.Close();
       },
       "ADDRESS: the server closed the connection at once, saying \"Device open failure: No such "
       "file or directory\".\n",
       0},
      {"a raw port where nothing answers", "tcp", [](ScriptedServer& s) { s.Drain(); },
       "no adapter answers on ADDRESS: over tcp:// the line speed is the port server's own, "
       "and it must be the adapter's (230400 bit/s unless changed), 8N1, RTS/CTS\n",
       3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Declared outside the inner block because the server's script writes it. It is read only once
    // that block has ended.
    std::string heard;
    std::string address;
    CliResult result;
    double took = 0;
    {
      // Whatever the row's script does, the rest of the input is drained before the copy is taken,
      // so the count below covers lines k58ta sent late.
      ScriptedServer server([&](ScriptedServer& s) {
        row.script(s);
        s.Drain();
        heard = s.Heard();
      });
      address = server.Address(row.scheme);
      // On the real clock: skipping quiet waits would make the drip's gaps
      // look like the silence that ends an answer.
      UnpausedClock clock;
      PortDevice device(NetDevice::Timeouts{400, 300});
      const auto start = std::chrono::steady_clock::now();
      result = test::RunK58ta({"--device", address, "info"}, device, clock);
      took = Seconds(std::chrono::steady_clock::now() - start).count();
    }  // the server's script has ended
    EXPECT_LT(took, 20.0);
    EXPECT_EQ(result.code, cli::kExitNoAdapter);
    std::string said = row.said;
    // The port is known only at run time. Each text must contain ADDRESS exactly once: only the
    // first is replaced, and without one replace would throw std::out_of_range.
    said.replace(said.find("ADDRESS"), 7, address);
    // Only the start is compared, which lets the RFC 2217 row end just before a port number that
    // varies.
    EXPECT_TRUE(result.err.starts_with("k58ta: " + said)) << result.err;
    std::size_t identifications = 0;
    for (std::size_t at = heard.find("ATI3\r"); at != std::string::npos;
         at = heard.find("ATI3\r", at + 1))
      ++identifications;
    // A sender that never pauses is given up after one identification, while a silent raw port is
    // asked three times.
    EXPECT_EQ(identifications, static_cast<std::size_t>(row.identifications));
  }
}

}  // namespace
}  // namespace k58
