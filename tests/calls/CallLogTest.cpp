// Kousin's logic: taking the log out of the answer, the 70-column wrap,
// reading and clearing against the in-memory simulated adapter.
#include <gtest/gtest.h>

#include <random>

#include "FakeDisplays.h"
#include "startup/SimRig.h"

namespace k58 {
namespace {

using Action = sim::Fault::Action;

std::string Record(char c, std::size_t n) { return std::string(n, c); }

TEST(RawLog, IsEverythingAfterTheKeyAndItsLineEnd) {
  const struct {
    const char* name;
    std::string answer;
    std::string raw;
  } cases[] = {
      {"word codes", "\r\nAT\\H0 =\r\nrec 1\r\nrec 2\r\n", "rec 1\r\nrec 2\r\n"},
      {"key in other case", "\r\nat\\h0 =\r\nrec\r\n", "rec\r\n"},
      {"ends right after the key", "\r\nAT\\H0 =\r\n", ""},
      {"ends inside the line end", "\r\nAT\\H0 =\r", ""},
      {"key missing: from the ninth character", "0123456789abc", "89abc"},
      {"key missing, shorter than nine", "\r\nOK", ""},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RawLog(c.answer), c.raw);
  }
}

TEST(WrapLog, NoLineIsLongerThanSeventyColumns) {
  const std::string a70 = Record('a', 70);
  const struct {
    const char* name;
    std::string raw;
    std::string shown;
  } cases[] = {
      {"100 characters: 70 and 30", Record('a', 100) + "\r\n",
       a70 + "\r\n" + Record('a', 30) + "\r\n"},
      {"exactly 70: an empty line follows", a70 + "\r\nb\r\n", a70 + "\r\n\r\nb\r\n"},
      {"69 and the record's line end stay whole", Record('a', 69) + "\r\nb",
       Record('a', 69) + "\r\nb"},
      {"140 characters: two full lines", Record('a', 140), a70 + "\r\n" + a70 + "\r\n"},
      {"a lone LF starts a line", Record('a', 60) + "\n" + Record('b', 20),
       Record('a', 60) + "\n" + Record('b', 20)},
      {"NUL as a blank", std::string("04 IN\0 0\r\n", 10), "04 IN  0\r\n"},
      {"half-width katakana fill one column each", Record('\xB1', 71),
       Record('\xB1', 70) + "\r\n\xB1"},
      {"a pair that does not fit moves to the next line", Record('a', 69) + "\x88\xA0",
       Record('a', 69) + "\r\n\x88\xA0"},
      {"a pair that fits ends the line", Record('a', 68) + "\x88\xA0" + "b",
       Record('a', 68) + "\x88\xA0\r\nb"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapLog(c.raw), c.shown);
  }
}

TEST(BlankNuls, ReplacesNulsAndWrapsNothing) {
  const std::string raw = Record('a', 100) + std::string("\0b\0", 3);
  EXPECT_EQ(BlankNuls(raw), Record('a', 100) + " b ");
}

TEST(LogRecords, SplitsAtEveryLineEndAndDecodesEachRecord) {
  using Records = std::vector<std::string>;
  const struct {
    const char* name;
    std::string raw;
    Records records;
  } cases[] = {
      {"CR LF between and after", "a\r\nb\r\n", {"a", "b"}},
      {"the last without a line end", "a\r\nb", {"a", "b"}},
      {"a lone CR and a lone LF each end one", "a\rb\nc", {"a", "b", "c"}},
      {"an empty record in between stays", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"NUL as a blank, Shift_JIS as UTF-8", std::string("\xB6\xDE\0\x8A\x4F\r\n", 7),
       {"ｶﾞ 外"}},
      // The line end is no trail byte: a pair cut by it is one bad byte.
      {"a lead byte before the line end", "\x8A\r\nb", {"\uFFFD", "b"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LogRecords(c.raw), c.records);
  }
}

// Any bytes up to the link's answer cap: the wrap holds and the end of the
// log arrives.
TEST(WrapLog, ArbitraryBytesKeepTheWrapAndTheTail) {
  std::mt19937 random(1958);
  std::string raw;
  while (raw.size() < AtLink::kMaxAnswer - 64) raw += static_cast<char>(random() & 0xFF);
  raw += "\r\nLAST RECORD";
  const std::string wrapped = WrapLog(raw);
  EXPECT_EQ(wrapped.find('\0'), std::string::npos);
  std::size_t column = 0;
  for (char c : wrapped) {
    column = (c == '\r' || c == '\n') ? 0 : column + 1;
    ASSERT_LE(column, kLogColumns);
  }
  EXPECT_TRUE(wrapped.ends_with("\r\nLAST RECORD"));
}

struct LogRig : ConnectedRig {
  explicit LogRig(sim::SimConfig config = Adapter(230400)) : ConnectedRig(std::move(config)) {
    events.hook = [this](int call) {
      busyAtEachLine.push_back(session.AdapterBusy);
      if (beforeLine) beforeLine(call);
    };
  }
  FakeLogDisplay display;
  std::vector<bool> busyAtEachLine;
  std::function<void(int)> beforeLine;
};

TEST(LoadLog, ShowsTheAdaptersRecordsWrappedAndDecoded) {
  const struct {
    bool echo;
    bool verbose;
  } framings[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (const auto& f : framings) {
    SCOPED_TRACE(std::to_string(f.echo) + std::to_string(f.verbose));
    LogRig rig(Adapter(230400, f.echo, f.verbose));
    const std::string long100 = "LONG " + Record('x', 95);
    rig.adapter.SetCallLog({"01 TEL1 \xBA\xDD", long100, std::string("02 \0 END", 8)});
    LoadLog(rig.session, rig.messages, rig.display);
    EXPECT_EQ(rig.device.Lines(), std::vector<std::string>{"AT\\H0"});
    ASSERT_EQ(rig.display.shown.size(), 1u);
    EXPECT_EQ(rig.display.shown[0], "01 TEL1 ｺﾝ\r\n" + long100.substr(0, 70) + "\r\n" +
                                        long100.substr(70) + "\r\n02   END\r\n");
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(rig.busyAtEachLine, std::vector<bool>{true});
    EXPECT_FALSE(rig.session.AdapterBusy);
  }
}

TEST(LoadLog, AFailedQueryShowsTheBoxAndNoText) {
  sim::SimConfig config = Adapter(230400);
  config.faults.push_back({"AT\\H0", Action::Error});
  LogRig rig(config);
  LoadLog(rig.session, rig.messages, rig.display);
  EXPECT_TRUE(rig.display.shown.empty());
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  EXPECT_FALSE(rig.session.AdapterBusy);
}

TEST(ClearLog, CancelSendsNothing) {
  LogRig rig;
  rig.messages.answers = {Answer::Cancel};
  ClearLog(rig.session, rig.messages, rig.display);
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].title, "ｸﾘｱ");
  EXPECT_EQ(rig.messages.shown[0].text, "通信記録ををｸﾘｱします。");
  EXPECT_EQ(rig.messages.shown[0].buttons, Buttons::OkCancel);
  EXPECT_TRUE(rig.device.Lines().empty());
  EXPECT_TRUE(rig.display.shown.empty());
  EXPECT_FALSE(rig.adapter.CallLog().empty());
}

// After "AT%Z" the window is idle again and reads the log back; what
// arrived meanwhile is shown with NUL as a blank but unwrapped.
TEST(ClearLog, ClearsWhileBusyThenReadsBackIdleWithoutTheWrap) {
  LogRig rig;
  const std::string arrived = Record('n', 80) + std::string("\0!", 2);
  rig.beforeLine = [&](int call) {
    if (call == 2) rig.adapter.SetCallLog({arrived});  // a call ended just after clearing
  };
  rig.messages.answers = {Answer::Ok};
  ClearLog(rig.session, rig.messages, rig.display);
  EXPECT_EQ(rig.device.Lines(), (std::vector<std::string>{"AT%Z", "AT\\H0"}));
  EXPECT_EQ(rig.busyAtEachLine, (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.display.enabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(rig.display.shown, (std::vector<std::string>{"", Record('n', 80) + " !\r\n"}));
  EXPECT_TRUE(rig.messages.Standard().empty());
}

TEST(ClearLog, FailuresShowTheBoxAndReturnToIdle) {
  const struct {
    const char* failing;
    int nth;
    std::vector<std::string> sent;
    std::vector<std::string> shown;
  } cases[] = {
      {"AT%Z", 0, {"AT%Z"}, {}},                // the log shown stays
      {"AT\\H0", 0, {"AT%Z", "AT\\H0"}, {""}},  // the text stays empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    sim::SimConfig config = Adapter(230400);
    config.faults.push_back({c.failing, Action::Error, c.nth});
    LogRig rig(config);
    rig.messages.answers = {Answer::Ok};
    ClearLog(rig.session, rig.messages, rig.display);
    EXPECT_EQ(rig.device.Lines(), c.sent);
    EXPECT_EQ(rig.display.shown, c.shown);
    EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
    EXPECT_EQ(rig.display.enabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(rig.session.AdapterBusy);
  }
}

// The close box works during the read-back; the closed window gets neither
// the text nor a box, whatever the query brought.
TEST(ClearLog, AWindowClosedDuringTheReadBackIsLeftAlone) {
  for (bool readBackFails : {false, true}) {
    SCOPED_TRACE(readBackFails);
    sim::SimConfig config = Adapter(230400);
    if (readBackFails) config.faults.push_back({"AT\\H0", Action::Error});
    LogRig rig(config);
    rig.beforeLine = [&](int call) {
      if (call == 2) rig.display.closed = true;
    };
    rig.messages.answers = {Answer::Ok};
    ClearLog(rig.session, rig.messages, rig.display);
    EXPECT_EQ(rig.device.Lines().size(), 2u);
    EXPECT_EQ(rig.display.shown, std::vector<std::string>{""});
    EXPECT_TRUE(rig.messages.Standard().empty());
  }
}

}  // namespace
}  // namespace k58
