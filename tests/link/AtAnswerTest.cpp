// The adapter's answer framing as tables of bytes: where an answer ends, and
// what it means to the set command or query that asked.
#include <gtest/gtest.h>

#include <string>

#include "link/AtAnswer.h"

namespace k58 {
namespace {

using Kind = AtOutcome::Kind;
using State = AtAnswer::State;

const std::string kWordOk = "\r\nOK\r\n";
const std::string kWordError = "\r\nERROR\r\n";
// The first flag is the echo, the second word codes: kEchoDigits expects the command line back and
// then "0" CR instead of the framed OK.
constexpr AtFraming kEchoWords{true, true}, kEchoDigits{true, false}, kWords{false, true},
    kDigits{false, false};

// Feeds everything in one call and drops the count of bytes taken, so anything behind the final
// code is silently left out of the result.
AtAnswer Fed(const std::string& bytes) {
  AtAnswer answer;
  answer.Feed(bytes);
  return answer;
}

// The position of a digit decides whether it is a final code. "0" CR counts after a CR, after CR
// LF or as the whole answer, while "4" CR counts only after CR LF. In "AT$D2 = 0\r\n0\r" the first
// 0 follows a blank and is passed over; the second follows CR LF and ends the answer at byte 13.
TEST(AtAnswer, EndsAtTheFirstFinalCodeAndTakesNothingAfterIt) {
  const struct {
    const char* name;
    std::string bytes;
    State state;
    // How many of the bytes Feed consumed. In the open rows that is all of them, since nothing
    // told it to stop.
    std::size_t taken;
  } rows[] = {
      {"word OK", "x\r\nOK\r\n", State::Ok, 7},
      {"digit OK after text", "x\r\n0\r", State::Ok, 5},
      {"digit OK after an echo", "AT\r0\r", State::Ok, 5},
      {"digit OK alone", "0\r", State::Ok, 2},
      {"word ERROR", "x\r\nERROR\r\n", State::Error, 10},
      {"digit ERROR after text", "x\r\n4\r", State::Error, 5},
      {"the first ending reached decides", kWordError + kWordOk, State::Error, 9},
      {"OK, then the next answer's bytes", kWordOk + "AT", State::Ok, 6},
      {"a value 0 does not end early", "AT$D2 = 0\r\n0\r", State::Ok, 13},
      // The adapter's digit error after an echo or alone ends only by the
      // time-out of whoever reads.
      {"digit ERROR alone", "4\r", State::Open, 2},
      {"digit ERROR after an echo", "AT$S\r\r4\r", State::Open, 8},
      {"digit OK within text", "x0\r", State::Open, 3},
      {"an answer cut short", "\r\nAT$D2 = ", State::Open, 10},
      {"nothing", "", State::Open, 0},
  };
  for (const auto& row : rows) {
    AtAnswer answer;
    // Feed has to run first, as the two checks below look at the state it leaves behind.
    EXPECT_EQ(answer.Feed(row.bytes), row.taken) << row.name;
    EXPECT_EQ(answer.Ending(), row.state) << row.name;
    EXPECT_EQ(answer.Bytes(), row.bytes.substr(0, row.taken)) << row.name;
  }
}

TEST(AtAnswer, GoesOnFromWhatAnEarlierReadKept) {
  AtAnswer answer("kept:");
  // Only the new bytes are counted, 10 here, although Bytes() then holds 15 with the kept text in
  // front.
  EXPECT_EQ(answer.Feed("\r\nAT$D2 = "), 10u);
  EXPECT_EQ(answer.Ending(), State::Open);
  EXPECT_EQ(answer.Bytes(), "kept:\r\nAT$D2 = ");
  // "0" CR counts as an ending only as the whole answer.
  AtAnswer afterText("x");
  // The kept "x" is part of the context: together they make "x0" CR, a digit within text, whereas
  // "0" CR fed to an empty answer would end it.
  afterText.Feed("0\r");
  EXPECT_EQ(afterText.Ending(), State::Open);
}

TEST(AtAnswer, ALongLogFitsAndEndlessBabbleOverflowsAtTheCap) {
  // Grows in lines of 80 bytes and stops while the log is still more than 6 bytes below the cap,
  // which leaves room for the 6 bytes of the final code.
  std::string log;
  while (log.size() + 80 < AtAnswer::kMaxBytes - 6) log += std::string(78, 'L') + "\r\n";
  AtAnswer whole = Fed(log + kWordOk);
  EXPECT_EQ(whole.Ending(), State::Ok);
  EXPECT_EQ(whole.Bytes().size(), log.size() + 6);

  std::string babble;
  while (babble.size() <= AtAnswer::kMaxBytes + 100) babble += "xxxxxxxxxxxxxx\r\n";
  AtAnswer endless;
  // The byte that breaks the cap is consumed but not stored, so the count is one more than the
  // size of Bytes().
  EXPECT_EQ(endless.Feed(babble), AtAnswer::kMaxBytes + 1);
  EXPECT_EQ(endless.Ending(), State::Overflow);
  EXPECT_EQ(endless.Bytes().size(), AtAnswer::kMaxBytes);
  // Overflow is final: a further byte changes neither the state nor the outcome.
  EXPECT_EQ(endless.Feed('x'), State::Overflow);
  // What an earlier read kept does not count against the cap.
  AtAnswer kept(std::string(10, 'k'));
  // Exactly the cap in new bytes is still open, even though the answer now holds 10 bytes more
  // than that.
  kept.Feed(std::string(AtAnswer::kMaxBytes, 'x'));
  EXPECT_EQ(kept.Ending(), State::Open);
}

// "AT$S" in every framing the adapter can be set to, with the answers that
// must and must not count as accepted.
TEST(AtAnswer, ASetCommandTakesExactlyItsEchoAndTheOkCode) {
  // The CR belongs to the line, because the adapter's echo includes it. An echo ending in CR LF
  // therefore has one byte too many and is not accepted.
  const std::string line = "AT$S\r";
  const struct {
    const char* name;
    AtFraming framing;
    std::string bytes;
    Kind kind;
  } rows[] = {
      {"echo, words", kEchoWords, line + kWordOk, Kind::Ok},
      {"echo, digits", kEchoDigits, line + "0\r", Kind::Ok},
      {"no echo, words", kWords, kWordOk, Kind::Ok},
      {"no echo, digits", kDigits, "0\r", Kind::Ok},
      {"echo, words, ERROR", kEchoWords, line + kWordError, Kind::Error},
      {"no echo, words, ERROR", kWords, kWordError, Kind::Error},
      {"echo, digits, CR LF 4", kEchoDigits, line + "\r\n4\r", Kind::Error},
      {"silence", kEchoWords, "", Kind::Incomplete},
      {"cut short", kEchoWords, line + "\r\nO", Kind::Incomplete},
      {"info text before OK", kEchoWords, line + "\r\nAT$S = 1\r\n" + kWordOk, Kind::Unexpected},
      {"echo with CR LF", kEchoWords, "AT$S\r\n" + kWordOk, Kind::Unexpected},
      {"flags say digits, adapter sends words", kEchoDigits, line + kWordOk, Kind::Unexpected},
      {"flags say echo, adapter has none", kEchoWords, kWordOk, Kind::Unexpected},
      {"digits after an echo framed as words", kEchoDigits, line + "\r\n0\r", Kind::Unexpected},
  };
  // An answer that reached OK is still unexpected unless it is precisely what the framing calls
  // for: with kEchoDigits, the echo followed by "\r\n0\r" ends well but has a CR LF too many. An
  // answer without any ending is incomplete, and ERROR is reported as such whichever code style it
  // came in.
  for (const auto& row : rows) {
    EXPECT_EQ(SetAnswer(row.framing, line, Fed(row.bytes)), AtOutcome{row.kind}) << row.name;
  }
}

// The echo is cut from the front and the code from the back, both as the framing says. With
// kEchoDigits, the 7 bytes "AT$D2?\r" and the 2 bytes "0\r" go, and "AT$D2 = 1\r\n" remains. The
// echo must match byte for byte: the one for AT$D3? has the same length, so a check of the length
// alone would hand over another register's value.
TEST(AtAnswer, AQueryGivesTheTextBetweenItsOwnEchoAndTheOkCode) {
  const std::string line = "AT$D2?\r";
  const struct {
    const char* name;
    AtFraming framing;
    std::string bytes;
    AtOutcome outcome;
  } rows[] = {
      {"echo, words",
       kEchoWords,
       line + "\r\nAT$D2 = 1\r\n" + kWordOk,
       {Kind::Ok, "\r\nAT$D2 = 1\r\n"}},
      {"echo, digits", kEchoDigits, line + "AT$D2 = 1\r\n0\r", {Kind::Ok, "AT$D2 = 1\r\n"}},
      {"no echo, words", kWords, "\r\nAT$D2 = 1\r\n" + kWordOk, {Kind::Ok, "\r\nAT$D2 = 1\r\n"}},
      {"digits, leading CR LF", kDigits, "\r\nAT$D2 = 1\r\n0\r", {Kind::Ok, "\r\nAT$D2 = 1\r\n"}},
      {"value 0 with echo", kEchoDigits, line + "AT$D2 = 0\r\n0\r", {Kind::Ok, "AT$D2 = 0\r\n"}},
      {"exactly echo and code", kEchoWords, line + kWordOk, {Kind::Ok, ""}},
      {"shorter than echo and code", kEchoWords, kWordOk, {Kind::Unexpected}},
      {"ERROR", kEchoWords, line + kWordError, {Kind::Error}},
      {"silence", kEchoWords, "", {Kind::Incomplete}},
      // Noise before the echo would shift every value read from its offset.
      {"noise before the echo",
       kEchoWords,
       "\x85+q" + line + "\r\nAT$D2 = 1\r\n" + kWordOk,
       {Kind::Unexpected}},
      {"another command's echo",
       kEchoWords,
       "AT$D3?\r\r\nAT$D3 = 1\r\n" + kWordOk,
       {Kind::Unexpected}},
  };
  for (const auto& row : rows) {
    const AtOutcome got = QueryAnswer(row.framing, line, Fed(row.bytes));
    EXPECT_EQ(got.kind, row.outcome.kind) << row.name;
    // Checked for the failing rows as well: they name no text, so a refused or cut-off answer must
    // not pass on part of what arrived.
    EXPECT_EQ(got.text, row.outcome.text) << row.name;
  }
}

}  // namespace
}  // namespace k58
