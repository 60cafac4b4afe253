/*
 * Runs the start-up port search against a simulated adapter on a virtual clock and checks what it
 * leaves behind: the outcome, the session, COMPORT.DAT, the boxes shown and the window calls. Each
 * test builds a Search, sets up the device, the file and the scripted port choices, and then calls
 * Run once. The whole search, port selection included, happens inside that one call, so faults and
 * choices must be in place beforehand; only a hook such as onChoose or a wrapped responder can
 * change things midway. A scripted choice of 0 cancels, which is how the failure tests bring the
 * search to an end.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "SimRig.h"
#include "TempDir.h"
#include "platform/SerialDevices.h"
#include "startup/PortSearch.h"
#include "support/DeviceTree.h"
#include "support/ScopedEnv.h"

namespace k58 {
namespace {

// The windows start-up shows, as a record of calls; the port selection
// answers from a script.
class FakeWindows : public StartupWindows {
 public:
  // Holds the calls in the order they were made, so back() tells how a run ended: "front" after a
  // normal start, "close splash" after a cancel.
  std::vector<std::string> calls;
  // Used up from the front, one for each port selection: 0 cancels, any other number is the port
  // to search next.
  std::deque<int> choices;
  std::vector<int> offered;           // the port ComSel opened with, each time
  std::vector<PortFailure> failures;  // and why it failed
  std::function<void()> onChoose;     // the user changes something meanwhile

  void CenterMain() override { calls.push_back("center"); }
  void ShowSplash() override { calls.push_back("splash"); }
  void CloseSplash() override { calls.push_back("close splash"); }
  // The call is recorded before the script is consulted, so the record is complete even when the
  // script has run out. In that case it throws instead of returning a default, because a made-up
  // port could keep the search going round without end.
  int ChoosePort(int current, const PortFailure& failure) override {
    calls.push_back("comsel");
    offered.push_back(current);
    failures.push_back(failure);
    // Runs before the choice is returned, so a change made here is already in force when the
    // search tries the next port.
    if (onChoose) onChoose();
    if (choices.empty()) throw std::logic_error("unscripted port selection");
    const int port = choices.front();
    choices.pop_front();
    return port;
  }
  void DisableAllButUpdate() override { calls.push_back("disable"); }
  void BringMainToFront() override { calls.push_back("front"); }

  int Count(const std::string& call) const {
    int n = 0;
    // The comparison yields 0 or 1, so the sum is the number of matches.
    for (const auto& c : calls) n += c == call;
    return n;
  }
};

// Owns everything one search touches, so that no state passes from one test or loop pass to the
// next. Run builds a new PortSearch over references to these members, and the tests inspect the
// members afterwards.
struct Search {
  explicit Search(sim::SimConfig config) : rig(config) {}
  SearchOutcome Run() {
    PortSearch search(rig.session, rig.messages, windows, comPort);
    return search.Run();
  }
  SimRig rig;
  FakeWindows windows;
  TempDir dir;
  // Initialised from dir, so it must stay declared after it. The file itself does not exist until
  // a test or the search writes it.
  std::string comPort = dir.File("COMPORT.DAT");
};

// The last "ATI3" is the read-out's own query.
const std::vector<int> kUpTo57600 = {230400, 230400, 230400, 115200, 115200, 115200, 57600, 57600};

TEST(PortSearch, FindsAnAdapterAt57600AfterTheFasterSpeedsAndReadsItsSettings) {
  Search s(Adapter(57600, false, true, "1.40"));
  EXPECT_EQ(s.Run(), SearchOutcome::Normal);
  // Three attempts fail at 230400 and three at 115200, the first at 57600 is answered, and the
  // read-out asks once more: eight in all.
  EXPECT_EQ(s.rig.IdentifySpeeds(), kUpTo57600);
  EXPECT_EQ(s.rig.session.AdapterMode, kNormal);
  EXPECT_FALSE(s.rig.session.link.EchoOn);
  EXPECT_TRUE(s.rig.session.link.VerboseCodes);
  EXPECT_FLOAT_EQ(s.rig.session.image.RomVersion, 1.4f);
  EXPECT_GT(s.rig.device.Lines().size(), 100u);  // the read-out ran
  EXPECT_EQ(s.rig.device.WriteMultiplierMs(), 0u);
  EXPECT_EQ(s.rig.device.WriteConstantMs(), 10000u);
  EXPECT_TRUE(s.rig.messages.shown.empty());
  EXPECT_EQ(s.windows.calls.back(), "front");
  // The splash must be closed exactly once, however many attempts came before.
  EXPECT_EQ(s.windows.Count("close splash"), 1);
  // Pending events ran before every attempt, not only before every line.
  EXPECT_GE(s.rig.events.Calls(), 2 * static_cast<int>(kUpTo57600.size()));
}

TEST(PortSearch, WithoutComportDatStartsOnCom1AndWritesIt) {
  Search s(Adapter(230400));
  EXPECT_EQ(s.Run(), SearchOutcome::Normal);
  EXPECT_EQ(s.rig.device.OpenedPath(), "/dev/ttyS0");
  EXPECT_EQ(s.rig.session.ComPortNumber, 1);
  EXPECT_EQ(TempDir::Read(s.comPort), "1\r\n");
  // The first query finds the adapter and the second belongs to the read-out, so no slower speed
  // was tried.
  EXPECT_EQ(s.rig.IdentifySpeeds(), (std::vector<int>{230400, 230400}));
}

TEST(PortSearch, StartsOnThePortInComportDat) {
  Search s(Adapter(230400));
  TempDir::Write(s.comPort, "7\r\n");
  EXPECT_EQ(s.Run(), SearchOutcome::Normal);
  // The rig's ports count from ttyS0, so COM7 is ttyS6.
  EXPECT_EQ(s.rig.device.OpenedPath(), "/dev/ttyS6");
  EXPECT_EQ(TempDir::Read(s.comPort), "7\r\n");
}

TEST(PortSearch, LearnsEachFramingOfTheAdapter) {
  const struct {
    bool echo, verbose;
  } framings[] = {{false, true}, {true, false}, {true, true}, {false, false}};
  // A fresh Search for each pair keeps the framing learned in one pass from satisfying the next.
  for (const auto& f : framings) {
    SCOPED_TRACE(::testing::Message() << "echo " << f.echo << " verbose " << f.verbose);
    Search s(Adapter(115200, f.echo, f.verbose));
    EXPECT_EQ(s.Run(), SearchOutcome::Normal);
    EXPECT_EQ(s.rig.session.link.EchoOn, f.echo);
    EXPECT_EQ(s.rig.session.link.VerboseCodes, f.verbose);
    EXPECT_FLOAT_EQ(s.rig.session.image.RomVersion, 1.6f);
  }
}

TEST(PortSearch, UnfinishedUpdateGivesUpdateOnlyModeWithOneBoxAndNoReadOut) {
  // The adapter identifies itself as version 0.00, which the search takes as the sign of an update
  // that was not completed.
  Search s(Adapter(230400, true, true, "0.00"));
  EXPECT_EQ(s.Run(), SearchOutcome::UpdateOnly);
  EXPECT_EQ(s.rig.session.AdapterMode, kUpdateIncomplete);
  EXPECT_EQ(s.rig.messages.Standard(), std::vector<StandardBox>{StandardBox::UpdateIncomplete});
  EXPECT_EQ(s.windows.Count("disable"), 1);
  // The one query that found the adapter is the only line sent; a read-out would have begun with a
  // second "ATI3".
  EXPECT_EQ(s.rig.device.Lines(), std::vector<std::string>{"ATI3"});
  EXPECT_EQ(s.rig.session.image.RomVersion, 0.0f);
  EXPECT_NE(s.rig.device.WriteConstantMs(), 10000u);  // as the port was prepared
  EXPECT_EQ(TempDir::Read(s.comPort), "1\r\n");
}

TEST(PortSearch, HeldPortIsRecordedThenReportedAndCancelEndsSilently) {
  Search s(Adapter(230400));
  TempDir::Write(s.comPort, "4\r\n");
  s.rig.device.FailOpen = true;
  s.windows.choices = {0};
  EXPECT_EQ(s.Run(), SearchOutcome::Cancelled);
  EXPECT_EQ(TempDir::Read(s.comPort), "4\r\n");
  // An ASSERT, because the next lines index the first box and must not run on an empty list.
  ASSERT_EQ(s.rig.messages.shown.size(), 1u);
  EXPECT_EQ(s.rig.messages.shown[0].standard, StandardBox::PortError);
  EXPECT_EQ(s.rig.messages.shown[0].text, "COMﾎﾟｰﾄ 4 がｵｰﾌﾟﾝできません。");
  EXPECT_EQ(s.windows.offered, std::vector<int>{4});
  EXPECT_EQ(s.rig.session.AdapterMode, kNotConnected);
  // Cancelling resets the number to 0, although COM4 was the port tried.
  EXPECT_EQ(s.rig.session.ComPortNumber, 0);
  EXPECT_EQ(s.windows.calls.back(), "close splash");
  EXPECT_TRUE(s.rig.device.Lines().empty());
}

// A device the user may not use, or one that is not there, gets the same box
// and port selection as any port that does not open; standard error says why.
TEST(PortSearch, APortThatDoesNotOpenShowsTheBoxAndSaysWhyOnStandardError) {
  TempDir devices;
  // One path exists as a plain file and the other does not, which matches the EACCES and ENOENT
  // that the scripted open reports.
  const std::string present = devices.File("ttyUSB0");
  TempDir::Write(present, "");
  const struct {
    std::string path;
    int error;
    std::string why;
  } cases[] = {
      {present, EACCES, "): permission denied.\n"},
      {devices.File("ttyUSB1"), ENOENT, "): the device does not exist. Is the cable plugged in?\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Sends COM2 to this path instead of the rig's ttyS1, and the diagnostic is expected to name
    // the variable that did so.
    ScopedEnv com2("K58TA_COM2", c.path.c_str());
    Search s(Adapter(230400));
    TempDir::Write(s.comPort, "2\r\n");
    s.rig.device.FailOpen = true;
    s.rig.device.OpenErrno = c.error;
    std::string said;
    // Collects the text that would otherwise go to standard error; it has to be set before Run,
    // which does the opening.
    s.rig.session.opener.diagnostics = [&](const std::string& text) { said += text; };
    s.windows.choices = {0};
    EXPECT_EQ(s.Run(), SearchOutcome::Cancelled);
    ASSERT_EQ(s.rig.messages.shown.size(), 1u);
    EXPECT_EQ(s.rig.messages.shown[0].text, "COMﾎﾟｰﾄ 2 がｵｰﾌﾟﾝできません。");
    EXPECT_EQ(s.windows.offered, std::vector<int>{2});
    // The expected reason starts with the bracket that closes "(named in", so the pieces join into
    // one sentence. Only the start is compared, and further text may follow.
    EXPECT_TRUE(said.starts_with("COM2 is " + c.path + " (named in K58TA_COM2" + c.why)) << said;
  }
}

TEST(PortSearch, SilentPortCostsEighteenAttemptsAndLeavesComportDatAlone) {
  Search s(Adapter(4800));  // answers at no speed the search tries
  s.windows.choices = {0};
  EXPECT_EQ(s.Run(), SearchOutcome::Cancelled);
  // Counts every "ATI3" sent, over all the speeds and their repeats.
  EXPECT_EQ(s.rig.IdentifySpeeds().size(), 18u);
  EXPECT_FALSE(s.rig.device.IsOpen());
  EXPECT_EQ(s.rig.messages.Standard(), std::vector<StandardBox>{StandardBox::PortError});
  EXPECT_FALSE(std::filesystem::exists(s.comPort));
  // Every silent attempt waited out its two seconds on the virtual clock.
  EXPECT_GE(s.rig.clock.Elapsed(), 18 * 2.0);
}

// A GPS receiver on the port sends a sentence a second, never two seconds
// of silence: the search ends at the first attempt's overall bound instead of
// reading for hours, and the port selection says what it found.
TEST(PortSearch, SomethingThatSendsWithoutPauseEndsTheSearchWithinSeconds) {
  Search s(Adapter(230400));
  // Without a responder nothing answers "ATI3", so the sentences fed below are all the search can
  // receive.
  s.rig.device.responder = nullptr;
  // Queues 10800 sentences, one for each second of three hours. The gaps of one second stay below
  // the two seconds of silence that would end an attempt.
  for (int second = 0; second < 3 * 3600; ++second)
    s.rig.device.Feed("$GPRMC,092750.000,A,5321.6802,N,00630.3372,W,0.02,31.66,280511,,,A*43\r\n",
                      second);
  s.windows.choices = {0};
  EXPECT_EQ(s.Run(), SearchOutcome::Cancelled);
  // A single query shows that the search gave up after the first attempt instead of going through
  // the other seventeen.
  EXPECT_EQ(s.rig.device.Lines(), std::vector<std::string>{"ATI3"});
  EXPECT_LT(s.rig.clock.Elapsed(), 20.0);
  EXPECT_EQ(s.rig.messages.Standard(), std::vector<StandardBox>{StandardBox::PortError});
  ASSERT_EQ(s.windows.failures.size(), 1u);
  EXPECT_EQ(s.windows.failures[0].problem, PortProblem::Chatter);
  EXPECT_FALSE(std::filesystem::exists(s.comPort));
}

TEST(PortSearch, ChosenPortIsSearchedAgainAndRemembered) {
  Search s(Adapter(230400));
  TempDir::Write(s.comPort, "2\r\n");
  s.rig.device.FailOpen = true;  // COM2 is held
  s.windows.choices = {5};
  // Releases the device only once the port selection is open. Doing so before Run would let COM2
  // open, and no port would ever be chosen.
  s.windows.onChoose = [&] { s.rig.device.FailOpen = false; };
  EXPECT_EQ(s.Run(), SearchOutcome::Normal);
  EXPECT_EQ(s.windows.offered, std::vector<int>{2});
  EXPECT_EQ(s.rig.device.OpenedPath(), "/dev/ttyS4");
  EXPECT_EQ(TempDir::Read(s.comPort), "5\r\n");
  EXPECT_EQ(s.rig.messages.Standard(), std::vector<StandardBox>{StandardBox::PortError});
  EXPECT_EQ(s.rig.session.AdapterMode, kNormal);
}

TEST(PortSearch, ClosingComSelByItsCloseBoxSearchesTheSamePortAgain) {
  Search s(Adapter(230400));
  s.rig.device.FailPrepare = true;
  // The first answer repeats the port just offered, which stands for the close box; the second
  // cancels. FailPrepare stays set, so both rounds open the device and then fail.
  s.windows.choices = {1, 0};
  EXPECT_EQ(s.Run(), SearchOutcome::Cancelled);
  EXPECT_EQ(s.windows.offered, (std::vector<int>{1, 1}));
  EXPECT_EQ(s.rig.device.OpenCount(), 2);
  EXPECT_EQ(s.rig.messages.Standard(),
            (std::vector<StandardBox>{StandardBox::PortError, StandardBox::PortError}));
}

TEST(PortSearch, FailedReadOutShowsThePortBoxAndOffersAnotherPort) {
  sim::SimConfig config = Adapter(230400);
  // Only this read-out query fails. "ATI3" is still answered, so the search finds the adapter
  // before the read-out breaks off.
  config.faults.push_back({"AT$A8?", sim::Fault::Action::Error});
  Search s(config);
  s.windows.choices = {0};
  EXPECT_EQ(s.Run(), SearchOutcome::Cancelled);
  EXPECT_EQ(s.rig.messages.Standard(), std::vector<StandardBox>{StandardBox::PortError});
  EXPECT_FALSE(s.rig.device.IsOpen());
  // The port is remembered although the read-out failed, since an adapter did answer there; a
  // silent port leaves no file.
  EXPECT_EQ(TempDir::Read(s.comPort), "1\r\n");
}

// A number that stands for no device fails at once: no open, no attempt,
// no time spent, and the port selection hears why.
TEST(PortSearch, ANumberWithoutADeviceFailsAtOnce) {
  Search s(Adapter(230400));
  const SysfsSerialDevices nothing(DeviceTree::Recorded("vm"));
  s.rig.session.opener.SetDevicesPresent(nothing);
  // Clears the variable and points the configuration folder at an empty one, so that settings on
  // the machine running the test cannot give COM1 a device.
  ScopedEnv com1("K58TA_COM1", nullptr);
  TempDir config;
  ScopedEnv home("XDG_CONFIG_HOME", config.Path().c_str());
  s.windows.choices = {0};
  EXPECT_EQ(s.Run(), SearchOutcome::Cancelled);
  EXPECT_EQ(s.rig.device.OpenCount(), 0);
  EXPECT_TRUE(s.rig.device.Lines().empty());
  // Exact comparison is right here: the virtual clock must not have moved at all.
  EXPECT_EQ(s.rig.clock.Elapsed(), 0.0);
  EXPECT_EQ(s.rig.messages.Standard(), std::vector<StandardBox>{StandardBox::PortError});
  ASSERT_EQ(s.windows.failures.size(), 1u);
  EXPECT_EQ(s.windows.failures[0].problem, PortProblem::NoDevice);
  EXPECT_EQ(s.windows.failures[0].mapping.number, 1);
}

// Each way a search can stop without an adapter reaches the port selection
// as its own reason, with the device it concerned.
TEST(PortSearch, ThePortSelectionHearsWhyThePortFailed) {
  sim::SimConfig stopsAnswering = Adapter(230400);
  stopsAnswering.faults.push_back({"AT$A8?", sim::Fault::Action::Error});
  const struct {
    const char* what;
    sim::SimConfig adapter;
    bool failOpen;
    int openErrno;
    bool failPrepare;
    PortProblem problem;
    // Rows that leave this out get 0, meaning the cable stays in. At 2 the adapter at 57600 has
    // not been found yet, as the first attempts go out at 230400; at 5 the first query has been
    // answered and the read-out is under way.
    std::size_t vanishAtLine = 0;  // the cable is pulled as this line arrives
  } cases[] = {
      {"not allowed", Adapter(230400), true, EACCES, false, PortProblem::NoPermission},
      {"held", Adapter(230400), true, EBUSY, false, PortProblem::Busy},
      {"gone", Adapter(230400), true, ENOENT, false, PortProblem::Missing},
      {"no serial line", Adapter(230400), false, 0, true, PortProblem::NotSerial},
      {"silent", Adapter(4800), false, 0, false, PortProblem::NoAnswer},
      {"stops answering", stopsAnswering, false, 0, false, PortProblem::ReadOutFailed},
      {"pulled while searching", Adapter(57600), false, 0, false, PortProblem::Missing, 2},
      {"pulled while reading", Adapter(230400), false, 0, false, PortProblem::Missing, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Search s(c.adapter);
    TempDir::Write(s.comPort, "3\r\n");
    s.rig.device.FailOpen = c.failOpen;
    s.rig.device.OpenErrno = c.openErrno;
    s.rig.device.FailPrepare = c.failPrepare;
    if (c.vanishAtLine != 0) {
      // Copied before the responder is replaced, as the wrapper would otherwise end up calling
      // itself.
      auto answer = s.rig.device.responder;
      s.rig.device.responder = [&s, &c, answer](const std::string& line) {
        if (s.rig.device.Lines().size() < c.vanishAtLine) return answer(line);
        s.rig.device.Vanish();
        // The line that meets the pulled cable gets no answer.
        return std::string();
      };
    }
    s.windows.choices = {0};
    EXPECT_EQ(s.Run(), SearchOutcome::Cancelled);
    ASSERT_EQ(s.windows.failures.size(), 1u);
    EXPECT_EQ(s.windows.failures[0].problem, c.problem);
    EXPECT_EQ(s.windows.failures[0].mapping.number, 3);
    // COM3 is ttyS2 on the rig, and the path must be reported even when the device never opened.
    EXPECT_EQ(s.windows.failures[0].mapping.path, "/dev/ttyS2");
  }
}

}  // namespace
}  // namespace k58
