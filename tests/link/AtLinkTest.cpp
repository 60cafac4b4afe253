#include <gtest/gtest.h>

#include <string>

#include "link/AtLink.h"
#include "support/HookEventPump.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

const std::string CR = "\r";
const std::string LF = "\n";
const std::string kWordOk = "\r\nOK\r\n";
const std::string kWordError = "\r\nERROR\r\n";

class AtLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(port.OpenDevice("/dev/scripted")); }

  // The adapter answers every line with this.
  void AnswerWith(const std::string& answer) {
    device.responder = [answer](const std::string&) { return answer; };
  }

  VirtualClock clock;
  ScriptedDevice device{clock};
  HookEventPump events;
  SerialPort port{device, clock, events};
  AtLink link{port};
};

struct Framing {
  const char* name;
  bool echo;
  bool verbose;
  std::string answer;
  bool succeeds;
};

// "AT$S" in every framing the adapter can be set to, with the answers that
// must and must not count as accepted.
TEST_F(AtLinkTest, SendCommandAcceptsExactlyTheEchoAndTheOkCode) {
  const std::string echo = "AT$S" + CR;
  const Framing cases[] = {
      {"echo, words", true, true, echo + kWordOk, true},
      {"echo, digits", true, false, echo + "0" + CR, true},
      {"no echo, words", false, true, kWordOk, true},
      {"no echo, digits", false, false, "0" + CR, true},
      {"echo, words, ERROR", true, true, echo + kWordError, false},
      {"no echo, words, ERROR", false, true, kWordError, false},
      {"echo, digits, CR LF 4", true, false, echo + "\r\n4" + CR, false},
      {"info text before OK", true, true, echo + "\r\nAT$S = 1\r\n" + kWordOk, false},
      {"echo with CR LF", true, true, "AT$S\r\n" + kWordOk, false},
      {"flags say digits, adapter sends words", true, false, echo + kWordOk, false},
      {"flags say echo, adapter has none", true, true, kWordOk, false},
  };
  for (const Framing& c : cases) {
    link.EchoOn = c.echo;
    link.VerboseCodes = c.verbose;
    AnswerWith(c.answer);
    device.ClearRecord();
    EXPECT_EQ(link.SendCommand("AT$S"), c.succeeds) << c.name;
    EXPECT_EQ(device.Written(), "AT$S\r") << c.name;
    EXPECT_EQ(device.Queued(), 0u) << c.name << ": the whole answer is read";
  }
}

struct Query {
  const char* name;
  bool echo;
  bool verbose;
  std::string answer;
  bool succeeds;
  std::string text;
};

TEST_F(AtLinkTest, QueryCommandReturnsTheTextBetweenEchoAndOkCode) {
  const std::string echo = "AT$D2?" + CR;
  const Query cases[] = {
      {"echo, words", true, true, echo + "\r\nAT$D2 = 1\r\n" + kWordOk, true, "\r\nAT$D2 = 1\r\n"},
      {"echo, digits", true, false, echo + "AT$D2 = 1\r\n0\r", true, "AT$D2 = 1\r\n"},
      {"no echo, words", false, true, "\r\nAT$D2 = 1\r\n" + kWordOk, true, "\r\nAT$D2 = 1\r\n"},
      {"digits, leading CR LF", false, false, "\r\nAT$D2 = 1\r\n0\r", true, "\r\nAT$D2 = 1\r\n"},
      {"value 0 does not end early", false, false, "AT$D2 = 0\r\n0\r", true, "AT$D2 = 0\r\n"},
      {"value 0 with echo", true, false, echo + "AT$D2 = 0\r\n0\r", true, "AT$D2 = 0\r\n"},
      {"exactly echo and code", true, true, echo + kWordOk, true, ""},
      {"shorter than echo and code", true, true, kWordOk, false, "untouched"},
      {"ERROR", true, true, echo + kWordError, false, "untouched"},
      // Noise before the echo would shift every value read from its offset.
      {"noise before the echo", true, true, "\x85+q" + echo + "\r\nAT$D2 = 1\r\n" + kWordOk, false,
       "untouched"},
      {"another command's echo", true, true, "AT$D3?" + CR + "\r\nAT$D3 = 1\r\n" + kWordOk, false,
       "untouched"},
  };
  for (const Query& c : cases) {
    link.EchoOn = c.echo;
    link.VerboseCodes = c.verbose;
    AnswerWith(c.answer);
    std::string text = "untouched";
    EXPECT_EQ(link.QueryCommand("AT$D2?", text), c.succeeds) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(device.Queued(), 0u) << c.name;
  }
}

// Digit error codes right after an echo or alone are not final codes: the
// answer ends only when the line has been silent for the 10-second limit.
TEST_F(AtLinkTest, UnrecognisedDigitErrorEndsByTheTimeOut) {
  const std::string answers[] = {"4" + CR, "AT$S\r" + CR + "4" + CR};
  for (const std::string& a : answers) {
    AnswerWith(a);
    const double before = clock.Elapsed();
    EXPECT_FALSE(link.SendCommand("AT$S"));
    const double waited = clock.Elapsed() - before - 0.05;
    EXPECT_GT(waited, 10.0);
    EXPECT_LT(waited, 11.6);
  }
}

TEST_F(AtLinkTest, ReadResponseKeepsWhatCameBeforeAFailure) {
  device.Feed("\r\nAT$D2 = ");
  std::string answer = "kept:";
  EXPECT_FALSE(link.ReadResponse(answer));
  EXPECT_EQ(answer, "kept:\r\nAT$D2 = ");
}

// The limit counts from each byte anew: a slow adapter that never pauses for
// more than the limit is waited for, however long the whole answer takes.
TEST_F(AtLinkTest, TheTenSecondLimitAppliesToEachByte) {
  struct Case {
    double gap;
    int gaps;  // the first bytes come one gap apart, the rest with the last
    bool succeeds;
  } cases[] = {{9.0, 2, true}, {10.4, 1, true}, {10.6, 1, false}, {12.0, 1, false}};
  const std::string answer = kWordOk;
  for (const Case& c : cases) {
    clock.Set(36000.0);
    for (int i = 0; i < static_cast<int>(answer.size()); ++i) {
      device.Feed(answer.substr(i, 1), std::min(i, c.gaps) * c.gap);
    }
    std::string got;
    EXPECT_EQ(link.ReadResponse(got), c.succeeds) << c.gap;
    clock.Advance(c.gaps * c.gap);  // let the rest of a failed answer arrive and go
    port.PurgeReceive();
  }
}

// A GPS receiver on the wrong port, a port server dripping bytes: each gap
// is shorter than the silence rule, so only the overall bound ends the read.
TEST_F(AtLinkTest, AnAnswerThatNeverEndsIsCutOffAtItsOverallBound) {
  const std::string sentence =
      "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n";
  const struct {
    const char* name;
    std::string chunk;
    double every;  // seconds
    bool collect;  // CollectAnswer with a two-second silence, else ReadResponse
    double bound;  // seconds after which the read ends
  } cases[] = {
      {"a sentence a second, an answer", sentence, 1.0, false, 20.0},
      {"a byte every 1.5 s, an answer", "x", 1.5, false, 20.0},
      {"a sentence a second, an identification", sentence, 1.0, true, 12.0},
      {"a byte every 1.5 s, an identification", "x", 1.5, true, 12.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    device.PurgeReceive();
    for (int i = 0; i < 3600; ++i) device.Feed(c.chunk, i * c.every);
    const double start = clock.Elapsed();
    std::string answer;
    const bool ok = c.collect ? (answer = link.CollectAnswer(2), true) : link.ReadResponse(answer);
    const double took = clock.Elapsed() - start;
    EXPECT_TRUE(link.Endless());
    EXPECT_FALSE(ok && !c.collect);
    EXPECT_GE(took, c.bound - 1.0);
    EXPECT_LE(took, c.bound + 1.5 + c.every);
    EXPECT_GT(device.Queued(), 0u);
    clock.Advance(3600 * c.every);
  }
  // A device that falls silent ends the read as before, and says nothing
  // about chatter.
  device.PurgeReceive();
  device.Feed("AT$S\r" + kWordOk, 0.5);
  std::string answer;
  EXPECT_TRUE(link.ReadResponse(answer));
  EXPECT_FALSE(link.Endless());
}

TEST_F(AtLinkTest, ReadResponseRecognisesTheEndingsInOrder) {
  struct Case {
    std::string answer;
    bool succeeds;
  } cases[] = {
      {"x\r\nOK\r\n", true},
      {"x\r\n0\r", true},
      {"AT\r0\r", true},
      {"0\r", true},
      {"x\r\nERROR\r\n", false},
      {"x\r\n4\r", false},
      {"\r\nERROR\r\n\r\nOK\r\n", false},  // the first ending reached decides
  };
  for (const Case& c : cases) {
    device.Feed(c.answer);
    std::string answer;
    EXPECT_EQ(link.ReadResponse(answer), c.succeeds) << c.answer;
    port.PurgeReceive();
  }
}

TEST_F(AtLinkTest, AnAnswerThatNeverEndsIsCutOffAtTheCap) {
  // A long call log still fits.
  std::string log;
  while (log.size() + 80 < AtLink::kMaxAnswer - 6) log += std::string(78, 'L') + "\r\n";
  device.Feed(log + kWordOk);
  std::string answer;
  EXPECT_TRUE(link.ReadResponse(answer));
  EXPECT_EQ(answer.size(), log.size() + 6);

  // A device babbling without end, in lines so each CR is checked.
  std::string babble;
  while (babble.size() <= AtLink::kMaxAnswer + 100) babble += "xxxxxxxxxxxxxx\r\n";
  device.Feed(babble);
  answer.clear();
  EXPECT_FALSE(link.ReadResponse(answer));
  EXPECT_EQ(answer.size(), AtLink::kMaxAnswer);
  EXPECT_LT(clock.Elapsed(), 1.0);  // stopped by the cap, not by a time-out
}

TEST_F(AtLinkTest, AVanishedAdapterFailsTheExchangeWithoutWaiting) {
  link.EchoOn = true;
  link.VerboseCodes = true;
  device.responder = [this](const std::string& line) {
    device.Vanish();  // cable pulled while answering
    return line + "\r\r\nAT";
  };
  std::string text;
  EXPECT_FALSE(link.QueryCommand("AT$D2?", text));
  EXPECT_FALSE(link.SendCommand("AT$S"));
  EXPECT_LT(clock.Elapsed(), 0.2);
  EXPECT_EQ(device.Lines(), std::vector<std::string>{"AT$D2?"});
}

// A script must tell a refused setting from a lost line; each failure says
// which it was, and whether the line went out at all.
TEST_F(AtLinkTest, AFailedCommandSaysWhyAndWhetherItWentOut) {
  struct Case {
    const char* name;
    std::string answer;
    bool vanishBeforeWrite;
    bool vanishWhileAnswering;
    CommandFailure kind;
    bool written;
  };
  const std::string echo = "AT$S" + CR;
  const Case cases[] = {
      {"accepted", echo + kWordOk, false, false, CommandFailure::None, true},
      {"ERROR", echo + kWordError, false, false, CommandFailure::Refused, true},
      {"silence", "", false, false, CommandFailure::NoAnswer, true},
      {"info text before OK", echo + "\r\nx\r\n" + kWordOk, false, false,
       CommandFailure::Unexpected, true},
      {"cable pulled while answering", echo + "\r\nO", false, true, CommandFailure::LineLost,
       true},
      {"cable pulled before the line", echo + kWordOk, true, false, CommandFailure::LineLost,
       false},
  };
  for (const Case& c : cases) {
    VirtualClock caseClock;
    ScriptedDevice line{caseClock};
    SerialPort linePort{line, caseClock, events};
    AtLink lineLink{linePort};
    ASSERT_TRUE(linePort.OpenDevice("/dev/scripted")) << c.name;
    lineLink.EchoOn = true;
    lineLink.VerboseCodes = true;
    line.responder = [&](const std::string&) {
      if (c.vanishWhileAnswering) line.Vanish();
      return c.answer;
    };
    if (c.vanishBeforeWrite) line.Vanish();
    EXPECT_EQ(lineLink.SendCommand("AT$S"), c.kind == CommandFailure::None) << c.name;
    EXPECT_EQ(lineLink.LastFailure(), c.kind) << c.name;
    EXPECT_EQ(lineLink.LastWritten(), c.written) << c.name;
  }
}

// After identification a line waits up to 10 s to leave; the handshake
// holding it (CTS low) fails the command once that time is up, without
// taking the port for lost or waiting for an answer as well.
TEST_F(AtLinkTest, ACommandTheHandshakeHoldsFailsAfterTheWriteTimeOutWithTheLineKept) {
  link.EchoOn = true;
  link.VerboseCodes = true;
  AnswerWith("AT$S" + CR + kWordOk);
  ASSERT_TRUE(port.SetWriteTimeouts(0, 10000));
  device.HoldOutput = true;
  const double before = clock.Elapsed();
  EXPECT_FALSE(link.SendCommand("AT$S"));
  EXPECT_EQ(link.LastFailure(), CommandFailure::Held);
  EXPECT_FALSE(link.LastWritten());
  EXPECT_FALSE(port.LineFailed());
  EXPECT_TRUE(port.IsOpen());
  EXPECT_TRUE(device.Lines().empty());
  // The write time-out and the pause before every line, nothing more.
  EXPECT_NEAR(clock.Elapsed() - before, 10.0 + 0.05, 1e-6);
}

TEST_F(AtLinkTest, AUserActionCanRunBeforeEachCommandButNotWhileAnswering) {
  link.VerboseCodes = true;
  AnswerWith(kWordOk);
  std::vector<std::size_t> linesSeenByEvents;
  events.hook = [&](int) { linesSeenByEvents.push_back(device.Lines().size()); };
  EXPECT_TRUE(link.SendCommand("AT$A8=1"));
  EXPECT_TRUE(link.SendCommand("AT$B8=1"));
  EXPECT_EQ(linesSeenByEvents, (std::vector<std::size_t>{0, 1}));
}

}  // namespace
}  // namespace k58
