/*
 * Checks how values are cut out of an adapter's answer text and turned into numbers, first through
 * the link and then function by function. Each row of kRawCases is framed by RawAnswer in each
 * framing of kFramings, played back by a ScriptedDevice, stripped by QueryCommand and handed to
 * Extract, whose result is compared as text. The other tests call the extraction and conversion
 * functions directly with tables of edge cases. An empty optional means failure throughout and is
 * kept apart from 0 and from empty text. The raw cases share no state, because the device, clock
 * and link are built anew for each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "FakeAdapter.h"
#include "image/AnswerValues.h"
#include "link/AtLink.h"
#include "support/HookEventPump.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

using namespace answer;

// Picks the pair of extraction and conversion that Extract applies. Number and Strict cut out the
// same text and differ in the conversion: "x" gives 0 as Number and a failure as Strict.
enum class Kind { Number, Digit, TwoDigits, Strict, Text, Address };

// One value as text: "12" for an integer, the text itself, "address|sub";
// nullopt when the answer yields nothing.
std::optional<std::string> Extract(Kind kind, const std::string& text, const std::string& key) {
  // Carries a failed conversion on as nullopt, so that a number outside 16 bits and a key that
  // yields no text look the same to the caller.
  auto asInt = [](std::optional<std::int16_t> v) -> std::optional<std::string> {
    if (!v) return std::nullopt;
    return std::to_string(*v);
  };
  switch (kind) {
    case Kind::Number: {
      auto v = WholeValue(text, key);
      return v ? asInt(LenientInt16(*v)) : std::nullopt;
    }
    case Kind::Digit: {
      auto v = DigitValue(text, key);
      // The lenient conversion turns a character that is no digit into 0, so "x" gives "0" and not
      // a failure.
      return v ? asInt(LenientInt16(*v)) : std::nullopt;
    }
    case Kind::TwoDigits: {
      auto v = TwoDigitValue(text, key);
      // Two characters are taken even when the number has one digit. For "AT$N9 = 5" they are "5"
      // and the CR, and the lenient reading stops at the CR, which leaves 5.
      return v ? asInt(LenientInt16(*v)) : std::nullopt;
    }
    case Kind::Strict: {
      auto v = WholeValue(text, key);
      return v ? asInt(StrictInt16(*v)) : std::nullopt;
    }
    case Kind::Text:
      return WholeValue(text, key);
    case Kind::Address: {
      auto v = AddressParts(text, key);
      if (!v) return std::nullopt;
      // The bar keeps empty parts visible: an empty address gives "|", "/5" gives "|5", and a
      // failed extraction gives nullopt instead.
      return v->address + "|" + v->subAddress;
    }
  }
  // Each enumerator returns inside the switch; this covers a Kind value outside them, which the
  // language allows.
  return std::nullopt;
}

// A query's answer as the adapter sends it, and what the read-out must take
// from it.
struct RawCase {
  const char* name;
  std::string command;
  std::string info;  // information text between echo and final code
  Kind kind;
  // The text right before the value, blanks included. Where it ends decides where the value
  // starts, so a key without its last blank leaves that blank in front of the value.
  std::string key;
  // nullopt means that the extraction or conversion fails; the query itself must succeed even
  // then.
  std::optional<std::string> expected;
};

std::string L(const std::string& line) { return test::InfoLine(line); }

// A value of 0 matters most with digit codes: "AT$D2 = 0" and its line end hold a "0" followed by
// CR, just like the final code. In the absent-key row, "AT$D2 = " has 8 characters, so counting
// from position 0 starts the reading before the "=" of "AT$D3 = 7"; the 7 is not reached and the
// result is 0. Rounding comes before the range check: 32767.5 becomes 32768 and fails.
const RawCase kRawCases[] = {
    {"number", "AT$D2?", L("AT$D2 = 1"), Kind::Number, "AT$D2 = ", "1"},
    {"number zero does not end the answer early", "AT$D2?", L("AT$D2 = 0"), Kind::Number,
     "AT$D2 = ", "0"},
    {"number, several digits", "AT$D74?", L("AT$D74 = 15"), Kind::Number, "AT$D74 = ", "15"},
    {"number, blanks and a unit", "AT$M4?", L("AT$M4 =   30sec"), Kind::Number, "AT$M4 = ", "30"},
    {"number, negative", "AT$A19?", L("AT$A19 = -1"), Kind::Number, "AT$A19 = ", "-1"},
    {"number, half to even down", "AT$D8?", L("AT$D8 = 2.5"), Kind::Number, "AT$D8 = ", "2"},
    {"number, half to even up", "AT$D8?", L("AT$D8 = 3.5"), Kind::Number, "AT$D8 = ", "4"},
    {"number, nothing readable", "AT$D8?", L("AT$D8 = ?"), Kind::Number, "AT$D8 = ", "0"},
    {"number, empty value", "AT$D8?", L("AT$D8 = "), Kind::Number, "AT$D8 = ", "0"},
    {"number, 16-bit top", "AT$D8?", L("AT$D8 = 32767"), Kind::Number, "AT$D8 = ", "32767"},
    {"number, 16-bit bottom", "AT$D8?", L("AT$D8 = -32768"), Kind::Number, "AT$D8 = ", "-32768"},
    {"number above 16 bits", "AT$D8?", L("AT$D8 = 32768"), Kind::Number, "AT$D8 = ", std::nullopt},
    {"number below 16 bits", "AT$D8?", L("AT$D8 = -32769"), Kind::Number, "AT$D8 = ", std::nullopt},
    {"number rounding out of 16 bits", "AT$D8?", L("AT$D8 = 32767.5"), Kind::Number,
     "AT$D8 = ", std::nullopt},
    {"number, exponent out of 16 bits", "AT$D8?", L("AT$D8 = 1e5"), Kind::Number,
     "AT$D8 = ", std::nullopt},
    {"number, lower-case answer", "AT&H1?", L("at&h1 = 1"), Kind::Number, "AT&H1 = ", "1"},
    {"$A29 key without the blank", "AT$A29?", L("AT$A29 = 1"), Kind::Number, "AT$A29 =", "1"},
    {"$B30 key without the blank", "AT$B30?", L("AT$B30 = 0"), Kind::Number, "AT$B30 =", "0"},
    {"no information text at all", "AT&H1?", "", Kind::Number, "AT&H1 = ", std::nullopt},
    // An absent key counts as position 0: the value is read from where the
    // key would have ended, as the adapter's answers are not checked.
    {"key absent, answer long enough", "AT$D2?", L("AT$D3 = 7"), Kind::Number, "AT$D2 = ", "0"},
    {"answer shorter than the key", "AT&H1?", L("AT&H1"), Kind::Number, "AT&H1 = ", std::nullopt},
    {"key absent, answer too short", "AT$D2?", L("NO"), Kind::Number, "AT$D2 = ", std::nullopt},
    {"digit", "AT$A8?", L("AT$A8 = 1"), Kind::Digit, "AT$A8 = ", "1"},
    {"digit takes one character", "AT$A10?", L("AT$A10 = 12"), Kind::Digit, "AT$A10 = ", "1"},
    {"digit not a number", "AT$A1?", L("AT$A1 = x"), Kind::Digit, "AT$A1 = ", "0"},
    {"strict number", "AT$N21?", L("AT$N21 = 3"), Kind::Strict, "AT$N21 = ", "3"},
    {"strict number, bit mask", "AT$B22?", L("AT$B22 = 7"), Kind::Strict, "AT$B22 = ", "7"},
    {"strict number not a number", "AT$N21?", L("AT$N21 = x"), Kind::Strict,
     "AT$N21 = ", std::nullopt},
    {"strict number with trailing text", "AT$A21?", L("AT$A21 = 2a"), Kind::Strict,
     "AT$A21 = ", std::nullopt},
    {"strict number empty", "AT$N22?", L("AT$N22 = "), Kind::Strict, "AT$N22 = ", std::nullopt},
    {"strict number out of 16 bits", "AT$N22?", L("AT$N22 = 99999"), Kind::Strict,
     "AT$N22 = ", std::nullopt},
    {"text", "AT$D11?", L("AT$D11 = 0312345678"), Kind::Text, "AT$D11 = ", "0312345678"},
    {"text kept with its blanks", "AT$Y1?", L("AT$Y1 =  12 "), Kind::Text, "AT$Y1 = ", " 12 "},
    {"text empty", "AT#ZA?", L("AT#ZA = "), Kind::Text, "AT#ZA = ", ""},
    {"identification", "ATI3", L("ATI3 = ROM Version V1.40"), Kind::Text,
     "ATI3 = ", "ROM Version V1.40"},
    {"product name", "ATI4", L("ATI4 = QNT MILTO K-58TA"), Kind::Text,
     "ATI4 = ", "QNT MILTO K-58TA"},
    {"address with sub-address", "AT&Z13?", L("AT&Z13 = 0312345678/12"), Kind::Address,
     "AT&Z13 = ", "0312345678|12"},
    {"address without sub-address", "AT&Z13?", L("AT&Z13 = 0312345678"), Kind::Address,
     "AT&Z13 = ", "0312345678|"},
    {"address split at the first slash", "AT#ZN?", L("AT#ZN = 0312/34/56"), Kind::Address,
     "AT#ZN = ", "0312|34/56"},
    {"sub-address only", "AT$Z1?", L("AT$Z1 = /5"), Kind::Address, "AT$Z1 = ", "|5"},
    {"address empty", "AT$Z0?", L("AT$Z0 = "), Kind::Address, "AT$Z0 = ", "|"},
    {"slash before the key", "AT$Z0?", "\r\n/" + L("AT$Z0 = 1"), Kind::Address,
     "AT$Z0 = ", std::nullopt},
    {"$N9 ten", "AT$N0", L("AT$N5 = 0") + L("AT$N6 = 1") + L("AT$N9 = 10") + L("AT$N10 = 0"),
     Kind::TwoDigits, "AT$N9 = ", "10"},
    {"$N9 five", "AT$N0", L("AT$N5 = 0") + L("AT$N6 = 1") + L("AT$N9 = 5") + L("AT$N10 = 0"),
     Kind::TwoDigits, "AT$N9 = ", "5"},
    {"$N9 last line", "AT$N0", L("AT$N5 = 0") + L("AT$N9 = 5"), Kind::TwoDigits, "AT$N9 = ", "5"},
    {"$N5 in the list", "AT$N0", L("AT$N5 = 1") + L("AT$N6 = 0") + L("AT$N9 = 10"), Kind::Digit,
     "AT$N5 = ", "1"},
    {"$N6 in the list", "AT$N0", L("AT$N5 = 1") + L("AT$N6 = 0") + L("AT$N9 = 10"), Kind::Digit,
     "AT$N6 = ", "0"},
};

struct Framing {
  const char* name;
  bool echo;
  bool verbose;
};

// The four combinations of the two flags, so each raw case runs four times.
constexpr Framing kFramings[] = {
    {"echo, word codes", true, true},
    {"echo, digit codes", true, false},
    {"no echo, word codes", false, true},
    {"no echo, digit codes", false, false},
};

std::string RawAnswer(const Framing& f, const RawCase& c) {
  // The digit code follows the information text with no CR LF of its own, while the word code
  // brings one. With echo and digit codes, AT$D2? is answered by the command, CR, the information
  // line in its CR LF pairs, then "0" and CR.
  return (f.echo ? c.command + "\r" : "") + c.info + (f.verbose ? "\r\nOK\r\n" : "0\r");
}

// The raw answers through the link, then the extraction: what QueryCommand
// leaves of an answer in each framing must give the same value.
TEST(AnswerValues, TakesValuesFromRawAnswersInEveryFraming) {
  for (const Framing& f : kFramings) {
    for (const RawCase& c : kRawCases) {
      SCOPED_TRACE(testing::Message() << f.name << ": " << c.name);
      // The declaration order matters: the port refers to the device, clock and events, and the
      // link to the port, so they must be built in this order and are destroyed in reverse.
      VirtualClock clock;
      ScriptedDevice device{clock};
      HookEventPump events;
      SerialPort port{device, clock, events};
      AtLink link{port};
      // The link has to be told the framing that RawAnswer uses, since these flags say whether to
      // expect an echo and which form the final code has.
      link.EchoOn = f.echo;
      link.VerboseCodes = f.verbose;
      ASSERT_TRUE(device.Open("/dev/scripted"));
      const std::string raw = RawAnswer(f, c);
      // The lambda holds a reference, so raw must outlive the query below.
      device.responder = [&raw](const std::string&) { return raw; };

      std::string text;
      ASSERT_TRUE(link.QueryCommand(c.command, text));
      // The echo and the final code must be gone, but the CR LF pairs around the information lines
      // must remain, because the extraction counts on them.
      EXPECT_EQ(text, c.info);
      EXPECT_EQ(Extract(c.kind, text, c.key), c.expected);
      // The clock is virtual, so a link that waited for more input would show up as elapsed time
      // even though the test itself runs fast.
      EXPECT_LT(clock.Elapsed(), 1.0) << "the answer was not recognised as complete";
    }
  }
}

// Answers cut off inside their line: every count or position that falls
// outside the text is a failure.
TEST(AnswerValues, CutOffAnswersYieldNothing) {
  struct Case {
    const char* name;
    std::string text;
    Kind kind;
    std::string key;
  };
  // A whole value needs its closing CR LF. "AT&H1 = " after a leading CR LF ends with the key, so
  // no room is left for the closing pair and the count would drop below zero. With the pair
  // present, the same empty value is valid and reads as 0 or as empty text. A two-digit value
  // likewise needs two characters after the key, so a lone "5" fails.
  const Case cases[] = {
      {"number before its closing CR LF", "\r\nAT&H1 = ", Kind::Number, "AT&H1 = "},
      {"number inside its key", "\r\nAT&H1 =", Kind::Number, "AT&H1 = "},
      {"text of nothing", "", Kind::Text, "AT$D11 = "},
      {"digit past the end", "\r\nAT$A1 = ", Kind::Digit, "AT$A1 = "},
      {"digit of nothing", "", Kind::Digit, "AT$A1 = "},
      {"address inside its key", "\r\nAT$Z0", Kind::Address, "AT$Z0 = "},
      {"address of nothing", "", Kind::Address, "AT$Z0 = "},
      {"sub-address before its CR LF", "\r\nAT$Z0 = 1/", Kind::Address, "AT$Z0 = "},
      {"$N9 after one character", "\r\nAT$N9 = 5", Kind::TwoDigits, "AT$N9 = "},
      {"$N9 of nothing", "\r\nAT$N9 = ", Kind::TwoDigits, "AT$N9 = "},
  };
  for (const Case& c : cases) EXPECT_EQ(Extract(c.kind, c.text, c.key), std::nullopt) << c.name;
}

// Positions count from 1, which leaves 0 free to mean that the key is absent. After a leading CR
// LF the key therefore stands at 3.
TEST(AnswerValues, FindsTheFirstKeyIgnoringCase) {
  EXPECT_EQ(FindKey("\r\nAT$D2 = 1\r\n", "AT$D2 = "), 3u);
  EXPECT_EQ(FindKey("\r\nat$d2 = 1\r\n", "AT$D2 = "), 3u);
  EXPECT_EQ(FindKey("AT$D2 = 1", "at$D2 = "), 1u);
  EXPECT_EQ(FindKey("AT$N5 = 1AT$N5 = 2", "AT$N5 = "), 1u);
  // "AT$N10 = " must not pass for "AT$N1 = ": the key has a blank where the text has a 0. The
  // first line takes 2 + 10 + 2 characters, so the match is at 15.
  EXPECT_EQ(FindKey("\r\nAT$N10 = 1\r\nAT$N1 = 2\r\n", "AT$N1 = "), 15u);
  // The blank after "=" belongs to the key, so an answer without it does not match.
  EXPECT_EQ(FindKey("\r\nAT$D2 =1\r\n", "AT$D2 = "), 0u);
  EXPECT_EQ(FindKey("", "AT$D2 = "), 0u);
  EXPECT_EQ(FindKey("AT$D", "AT$D2 = "), 0u);
}

TEST(AnswerValues, ReadsNumbersLeniently) {
  struct Case {
    const char* text;
    double value;
  };
  // The longest readable start of the text counts: "1e+" gives 1 because its exponent has no
  // digits, and "0x10" stops at the x. Blanks and tabs in front are skipped, CR LF is not, and a
  // sign must touch its digits, so "- 5" gives 0.
  const Case cases[] = {
      {"12", 12},     {"  12", 12},  {"\t7", 7},    {"+5", 5},     {"-3", -3},    {"1.5e1", 15},
      {"2E-1", 0.2},  {"1e", 1},     {"1e+", 1},    {"4ex", 4},    {".5", 0.5},   {"5.", 5},
      {"1.2.3", 1.2}, {"30sec", 30}, {"12 34", 12}, {"", 0},       {"abc", 0},    {"-", 0},
      {"- 5", 0},     {"0x10", 0},   {"\r\n5", 0},  {"1e-400", 0}, {"00012", 12}, {"-0", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(LenientNumber(c.text), c.value) << c.text;
  // A number too large for a double becomes infinity and not an error; RoundToInt16 then refuses
  // it.
  EXPECT_EQ(LenientNumber("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(LenientNumber("-1e400"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(LenientNumber(std::string(400, '9')), std::numeric_limits<double>::infinity());
  // The value is 1e-401, below the smallest double above zero, so it reads as 0.
  EXPECT_EQ(LenientNumber("0." + std::string(400, '0') + "1"), 0.0);
}

TEST(AnswerValues, RoundsHalvesToEvenWithin16Bits) {
  struct Case {
    double in;
    std::optional<std::int16_t> out;
  };
  // The limits apply to the rounded value. -32768.5 lies halfway between -32769 and -32768, goes
  // to the even -32768 and fits, while 32767.5 goes to the even 32768 and does not. Infinities and
  // NaN have no integer and yield an empty result.
  const Case cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {0.49999, 0},
      {0.50001, 1},
      {32767.0, 32767},
      {32767.49, 32767},
      {32767.5, {}},
      {32768.0, {}},
      {-32768.0, -32768},
      {-32768.5, -32768},
      {-32768.51, {}},
      {-32769.0, {}},
      {1e300, {}},
      {std::numeric_limits<double>::infinity(), {}},
      {-std::numeric_limits<double>::infinity(), {}},
      {std::numeric_limits<double>::quiet_NaN(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt16(c.in), c.out) << c.in;
}

TEST(AnswerValues, StrictNumbersMustBeWholeNumbers) {
  struct Case {
    const char* text;
    std::optional<std::int16_t> out;
  };
  // Strict concerns the text and not the value: the entire text must be one number, with blanks
  // allowed around it, but a fraction is still rounded, so "2.5" gives 2. Left-over characters, CR
  // LF included, a missing digit or a result outside 16 bits, such as 1e9, give nothing.
  const Case cases[] = {
      {"3", 3},  {" 3 ", 3},  {"-3", -3},  {"+3", 3},     {"2.5", 2}, {"1e2", 100},
      {"07", 7}, {"3x", {}},  {"x3", {}},  {"", {}},      {" ", {}},  {"+", {}},
      {".", {}}, {"1e9", {}}, {"3 4", {}}, {"3\r\n", {}}, {"1e", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(StrictInt16(c.text), c.out) << '"' << c.text << '"';
}

TEST(AnswerValues, VersionComesFromAfterTheLastV) {
  struct Case {
    const char* text;
    std::optional<float> version;
  };
  // "Version" has a capital V of its own, so the last one has to be used. In "ROM Version v1.40"
  // that V is the last, the reading starts at "ersion" and the result is 0 rather than a failure.
  // "V1e999" is too large for a float and yields nothing.
  const Case cases[] = {
      {"ROM Version V1.40", 1.4f},
      {"ROM Version V2.00", 2.0f},
      {"ROM Version V0.00", 0.0f},
      {"V1.6", 1.6f},
      {"ROM Version V1.50 build 7", 1.5f},
      {"ROM Version v1.40", 0.0f},         // the lower-case letter does not count
      {"ROM Version V1.40 V", 0.0f},       // nothing readable after the last V
      {"rom version 1.40", std::nullopt},  // no V at all
      {"", std::nullopt},
      {"V1e999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(VersionFromIdentification(c.text), c.version) << c.text;
}

}  // namespace
}  // namespace k58
