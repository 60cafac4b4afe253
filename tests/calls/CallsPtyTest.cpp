// The data displays against the simulated adapter over a real pseudo-terminal,
// in every framing the adapter can be set to.
#include <gtest/gtest.h>

#include "FakeDisplays.h"
#include "sim/SimulatedAdapter.h"
#include "support/RecordingMessages.h"
#include "support/SimLine.h"

namespace k58 {
namespace {

struct Framing {
  bool echo;
  bool verbose;
};

class DisplayPtyTest : public testing::TestWithParam<Framing> {
 protected:
  void SetUp() override {
    sim::SimConfig config;
    config.echo = GetParam().echo;
    config.verboseCodes = GetParam().verbose;
    ASSERT_TRUE(line_.Connect(config));
  }
  SimLine line_;
  RecordingMessages messages_;
};

TEST_P(DisplayPtyTest, ChargesAreShownClearedAndShownAgain) {
  Session& session = line_.session;
  ChargeTexts texts;
  FakeChargeDisplay display;
  LoadCharges(session, messages_, texts, display);
  // The simulated adapter's records: last calls 40, 10, 30 and accumulated
  // 520, 1200, 300 for the data port, TEL1, TEL2.
  EXPECT_EQ(display.boxes,
            (std::array<std::string, 7>{"10", "30", "40", "1200", "300", "520", "2020"}));

  messages_.answers = {Answer::Ok};
  ClearCharges(session, messages_, texts, display);
  EXPECT_EQ(display.boxes, (std::array<std::string, 7>{"10", "30", "40", "0", "0", "0", "0"}));
  line_.server->WithAdapter([](sim::SimulatedAdapter& adapter) {
    for (int port = 0; port < 3; ++port) EXPECT_EQ(adapter.AccumulatedCharge(port), "0");
  });
  EXPECT_TRUE(messages_.Standard().empty());
  EXPECT_FALSE(session.AdapterBusy);
}

TEST_P(DisplayPtyTest, TheLogIsShownWrappedAndClearedInTheAdapter) {
  Session& session = line_.session;
  FakeLogDisplay display;
  LoadLog(session, messages_, display);
  ASSERT_EQ(display.shown.size(), 1u);
  const std::string& log = display.shown[0];
  // The third record is longer than a line, the fourth holds a NUL.
  EXPECT_NE(log.find("01 12/01 09:15:02 TEL1 OUT 0312345678"), std::string::npos);
  EXPECT_NE(log.find("03 12/02 08:02:17 DATA OUT 0612345678/12345 64K 01:45:33   1200 BOD 2B\r\n"
                     " RESOURCE\r\n"),
            std::string::npos);
  // The NUL shows as a blank beside the record's own.
  EXPECT_NE(log.find("09012345678  "
                     "         00:00:45"),
            std::string::npos);
  EXPECT_EQ(log.find('\0'), std::string::npos);

  messages_.answers = {Answer::Ok};
  ClearLog(session, messages_, display);
  EXPECT_EQ(display.shown.back(), "");
  line_.server->WithAdapter(
      [](sim::SimulatedAdapter& adapter) { EXPECT_TRUE(adapter.CallLog().empty()); });
  EXPECT_EQ(line_.server->Transcript(), (std::vector<std::string>{"AT\\H0", "AT%Z", "AT\\H0"}));
  EXPECT_TRUE(messages_.Standard().empty());
}

INSTANTIATE_TEST_SUITE_P(Framings, DisplayPtyTest,
                         testing::Values(Framing{true, true}, Framing{false, true},
                                         Framing{true, false}, Framing{false, false}),
                         [](const testing::TestParamInfo<Framing>& info) {
                           return std::string(info.param.echo ? "Echo" : "NoEcho") +
                                  (info.param.verbose ? "Words" : "Digits");
                         });

}  // namespace
}  // namespace k58
