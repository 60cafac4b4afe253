// k58ta charges and log read what the charge and log windows read, through
// the same core, and say it in the same text: Shift_JIS decoded as the
// windows decode it, the total in the window's number format.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../calls/FakeDisplays.h"
#include "ScriptedAdapter.h"
#include "support/HookEventPump.h"
#include "support/RecordingMessages.h"

namespace k58 {
namespace {

using Json = nlohmann::ordered_json;

// The windows' side on the same adapter: a session on the line as the
// start-up leaves it.
struct WindowSide {
  explicit WindowSide(test::ScriptedAdapter& far) : session{far.device, far.clock, pump} {
    far.device.Open("/dev/ttyS0");
    session.link.EchoOn = far.adapter.EchoOn();
    session.link.VerboseCodes = far.adapter.VerboseCodes();
    session.AdapterMode = kNormal;
  }
  HookEventPump pump;
  Session session;
  RecordingMessages messages;
};

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
    lines.push_back(text.substr(start, at - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

TEST(LogCommand, ShowsEachRecordAsTheLogWindowShowsIt) {
  test::ScriptedAdapter far;
  // Half-width katakana (ｶﾞｲｾﾝ) in single bytes, kanji (外線) in pairs, and a
  // NUL the adapter pads with.
  far.adapter.SetCallLog({"01 12/01 09:15:02 TEL1 OUT 0312345678 \xB6\xDE\xB2\xBE\xDD",
                          std::string("02 12/01 10:00:00 TEL2 IN  \x8A\x4F\x90\xFC") + '\0' + "x",
                          "03 12/02 08:00:00 DATA OUT"});
  WindowSide window(far);
  FakeLogDisplay display;
  LoadLog(window.session, window.messages, display);
  ASSERT_EQ(display.shown.size(), 1u);
  const std::vector<std::string> shown = Lines(display.shown[0], "\r\n");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "01 12/01 09:15:02 TEL1 OUT 0312345678 ｶﾞｲｾﾝ");
  EXPECT_EQ(shown[1], "02 12/01 10:00:00 TEL2 IN  外線 x");

  const test::CliResult json = far.Run({"log", "--json"});
  ASSERT_EQ(json.code, cli::kExitOk) << json.err;
  EXPECT_EQ(Json::parse(json.out)["lines"], Json(shown));

  const test::CliResult text = far.Run({"log"});
  ASSERT_EQ(text.code, cli::kExitOk) << text.err;
  EXPECT_EQ(Lines(text.out, "\n"), shown);
  EXPECT_TRUE(text.out.ends_with("\n"));
}

TEST(ChargesCommand, ShowsTheChargesAndTheTotalAsTheChargeWindowDoes) {
  test::ScriptedAdapter far;
  // A total past 10^15, which a general number format writes with an
  // exponent; the window writes every digit.
  far.adapter.SetCharges(1, "10", "5000000000000000");
  far.adapter.SetCharges(2, "\xB6", "4999999999999999");
  far.adapter.SetCharges(0, "30", "1");
  WindowSide window(far);
  FakeChargeDisplay display;
  ChargeTexts texts;
  LoadCharges(window.session, window.messages, texts, display);
  ASSERT_TRUE(window.messages.shown.empty());
  EXPECT_EQ(display.boxes[kTotalBox - 1], "10000000000000000");

  const test::CliResult text = far.Run({"charges"});
  ASSERT_EQ(text.code, cli::kExitOk) << text.err;
  EXPECT_EQ(text.out,
            "           last call  accumulated\n"
            "TEL1       10 yen     5000000000000000 yen\n"
            "TEL2       ｶ yen      4999999999999999 yen\n"
            "data port  30 yen     1 yen\n"
            "total                 " +
                display.boxes[kTotalBox - 1] + " yen\n");

  const test::CliResult json = far.Run({"charges", "--json"});
  ASSERT_EQ(json.code, cli::kExitOk) << json.err;
  // Whole yen as numbers, the total exact past double's 2^53; what the
  // window shows as it came ("ｶ") is no number at all.
  const Json charges = Json::parse(json.out);
  const Json& ports = charges["ports"];
  for (const auto& [key, port] : {std::pair{"tel1", 1}, {"tel2", 2}, {"data", 0}}) {
    SCOPED_TRACE(key);
    const std::string last = display.boxes[LastCallBox(port) - 1];
    if (port == 2)
      EXPECT_TRUE(ports[key]["last"].is_null()) << ports[key];
    else
      EXPECT_EQ(ports[key]["last"], std::stoll(last));
    EXPECT_EQ(ports[key]["accumulated"], std::stoll(display.boxes[AccumulatedBox(port) - 1]));
  }
  EXPECT_EQ(charges["total"], std::stoll(display.boxes[kTotalBox - 1]));
  EXPECT_TRUE(charges["total"].is_number_integer());

  // One accumulated charge that is not whole yen leaves the total unknown.
  far.adapter.SetCharges(0, "30", "1.5");
  const test::CliResult fraction = far.Run({"charges", "--json"});
  ASSERT_EQ(fraction.code, cli::kExitOk) << fraction.err;
  const Json partial = Json::parse(fraction.out);
  EXPECT_TRUE(partial["ports"]["data"]["accumulated"].is_null()) << partial;
  EXPECT_TRUE(partial["total"].is_null()) << partial;
  EXPECT_EQ(partial["ports"]["data"]["last"], 30);
}

}  // namespace
}  // namespace k58
