// Kakin's logic against the in-memory simulated adapter: which box shows
// which answer, the total, clearing and every way it can fail.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeDisplays.h"
#include "startup/SimRig.h"

namespace k58 {
namespace {

using Action = sim::Fault::Action;

const std::vector<std::string> kChargeQueries = {"AT\\Y0",  "AT\\Y1",  "AT\\Y2",
                                                 "AT\\C00", "AT\\C10", "AT\\C20"};

sim::SimConfig WithFault(std::string command, Action action = Action::Error, int nth = 0) {
  sim::SimConfig config = Adapter(230400);
  config.faults.push_back({std::move(command), action, nth});
  return config;
}

struct ChargeRig : ConnectedRig {
  explicit ChargeRig(sim::SimConfig config = Adapter(230400)) : ConnectedRig(std::move(config)) {
    // data port, TEL1, TEL2: last call, accumulated
    adapter.SetCharges(0, "30", "0");
    adapter.SetCharges(1, "40", "1200");
    adapter.SetCharges(2, "10", "300");
    // Every pass of the event loop (before each line) sees the busy flag.
    events.hook = [this](int) { busyAtEachLine.push_back(session.AdapterBusy); };
  }
  bool BusyThroughout() const {
    return !busyAtEachLine.empty() &&
           std::all_of(busyAtEachLine.begin(), busyAtEachLine.end(), [](bool b) { return b; });
  }
  ChargeTexts texts;
  FakeChargeDisplay display{&device};
  std::vector<bool> busyAtEachLine;
};

TEST(ChargeValue, TakesWhatFollowsTheKeyUpToTheLineEnd) {
  const struct {
    const char* name;
    std::string answer;
    std::optional<std::string> value;
  } cases[] = {
      {"word codes", "\r\nAT\\C10 = 1200\r\n", "1200"},
      {"key in other case", "\r\nat\\c10 = 7\r\n", "7"},
      {"value with blanks kept", "\r\nAT\\C10 =  12 \r\n", " 12 "},
      {"empty value", "\r\nAT\\C10 = \r\n", ""},
      {"too short for a value", "\r\n", std::nullopt},
      {"nothing at all", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChargeValue(c.answer, "AT\\C10"), c.value);
  }
}

TEST(ChargeTotal, AddsTheAccumulatedChargesAsLenientNumbers) {
  const struct {
    std::array<std::string, 3> accumulated;
    const char* total;
  } cases[] = {
      {{"1200", "300", "0"}, "1500"},
      {{"ABC", "300", "0"}, "300"},  // no number counts 0
      {{" 12", "8yen", ""}, "20"},   // leading blank skipped, reading stops at the letter
      {{"1.25", "0.5", "1"}, "2.75"},
      {{"99999999999", "99999999999", "99999999999"}, "299999999997"},
      {{"-0", "0", "0"}, "0"},
      {{"-500", "200", "0"}, "-300"},
      {{"1e3", "0", "0"}, "1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    EXPECT_EQ(FormatTotal(ChargeTotal(c.accumulated)), c.total);
  }
}

TEST(LoadCharges, FillsEachBoxFromItsPortAndTotalsTheAccumulatedCharges) {
  ChargeRig rig;
  LoadCharges(rig.session, rig.messages, rig.texts, rig.display);
  EXPECT_EQ(rig.device.Lines(), kChargeQueries);
  const std::array<std::string, 7> expected = {"40", "10", "30", "1200", "300", "0", "1500"};
  EXPECT_EQ(rig.display.boxes, expected);
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_TRUE(rig.BusyThroughout());
  EXPECT_FALSE(rig.session.AdapterBusy);
  EXPECT_TRUE(rig.display.enabled.empty());  // loading greys nothing
}

TEST(LoadCharges, AnAnswerThatIsNoNumberIsShownAsItCameAndCountsZero) {
  ChargeRig rig;
  rig.adapter.SetCharges(2, "10", "---");
  rig.adapter.SetCharges(0, "30", "\xBA\xDD");  // half-width katakana in the adapter's code page
  LoadCharges(rig.session, rig.messages, rig.texts, rig.display);
  EXPECT_EQ(rig.display.boxes[4], "---");
  EXPECT_EQ(rig.display.boxes[5], "ｺﾝ");
  EXPECT_EQ(rig.display.boxes[6], "1200");
  EXPECT_EQ(rig.texts.accumulated[0], "\xBA\xDD");  // kept as the adapter gave it
}

// A failed query shows the box once and stops; what was not yet shown keeps
// its "0". The last-call boxes are filled only when all three arrived.
TEST(LoadCharges, AFailedQueryShowsTheBoxOnceAndLeavesTheRestAtZero) {
  const struct {
    const char* failing;
    std::size_t linesSent;
    std::array<std::string, 7> boxes;
  } cases[] = {
      {"AT\\Y0", 1, {"0", "0", "0", "0", "0", "0", "0"}},
      {"AT\\Y2", 3, {"0", "0", "0", "0", "0", "0", "0"}},
      {"AT\\C10", 5, {"40", "10", "30", "0", "0", "0", "0"}},
      {"AT\\C20", 6, {"40", "10", "30", "0", "0", "0", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    ChargeRig rig(WithFault(c.failing));
    LoadCharges(rig.session, rig.messages, rig.texts, rig.display);
    EXPECT_EQ(rig.device.Lines().size(), c.linesSent);
    EXPECT_EQ(rig.display.boxes, c.boxes);
    EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
    EXPECT_FALSE(rig.session.AdapterBusy);
  }
}

TEST(LoadCharges, AnAnswerWithoutRoomForAValueCountsAsAFailedQuery) {
  ChargeRig rig;
  rig.device.responder = [](const std::string& line) { return line + "\r\r\nOK\r\n"; };
  LoadCharges(rig.session, rig.messages, rig.texts, rig.display);
  EXPECT_EQ(rig.device.Lines().size(), 1u);
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  EXPECT_TRUE(rig.display.changes.empty());
}

TEST(ClearCharges, CancelSendsNothingAndChangesNothing) {
  ChargeRig rig;
  LoadCharges(rig.session, rig.messages, rig.texts, rig.display);
  rig.device.ClearRecord();
  const auto before = rig.display.boxes;
  rig.messages.answers = {Answer::Cancel};
  ClearCharges(rig.session, rig.messages, rig.texts, rig.display);
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  const auto& question = rig.messages.shown[0];
  EXPECT_EQ(question.title, "ｸﾘｱ");
  EXPECT_EQ(question.text, "累積料金情報をｸﾘｱします。");
  EXPECT_EQ(question.buttons, Buttons::OkCancel);
  EXPECT_TRUE(rig.device.Lines().empty());
  EXPECT_EQ(rig.display.boxes, before);
  EXPECT_TRUE(rig.display.enabled.empty());
}

TEST(ClearCharges, ClearsTel1Tel2AndTheDataPortThenReadsEverythingAgain) {
  ChargeRig rig;
  LoadCharges(rig.session, rig.messages, rig.texts, rig.display);
  rig.device.ClearRecord();
  rig.display.changes.clear();
  rig.busyAtEachLine.clear();
  rig.adapter.SetCharges(1, "55", "1200");  // a call ended meanwhile
  rig.messages.answers = {Answer::Ok};
  ClearCharges(rig.session, rig.messages, rig.texts, rig.display);

  std::vector<std::string> expected = {"AT\\C11", "AT\\C21", "AT\\C01"};
  expected.insert(expected.end(), kChargeQueries.begin(), kChargeQueries.end());
  EXPECT_EQ(rig.device.Lines(), expected);
  for (int port = 0; port < 3; ++port) EXPECT_EQ(rig.adapter.AccumulatedCharge(port), "0");
  const std::array<std::string, 7> boxes = {"55", "10", "30", "0", "0", "0", "0"};
  EXPECT_EQ(rig.display.boxes, boxes);
  // Each cleared port shows "0" as soon as its command succeeded.
  ASSERT_GE(rig.display.changes.size(), 4u);
  EXPECT_EQ(rig.display.changes[0].box, 4);
  EXPECT_EQ(rig.display.changes[0].linesSent, 1u);
  EXPECT_EQ(rig.display.changes[1].box, 5);
  EXPECT_EQ(rig.display.changes[1].linesSent, 2u);
  EXPECT_EQ(rig.display.changes[2].box, 6);
  EXPECT_EQ(rig.display.changes[3].box, 7);
  EXPECT_EQ(rig.display.changes[3].linesSent, 3u);
  EXPECT_EQ(rig.display.enabled, (std::vector<bool>{false, true}));
  EXPECT_TRUE(rig.BusyThroughout());
  EXPECT_FALSE(rig.session.AdapterBusy);
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{});
}

// The first failure ends the sequence: the ports cleared before it show
// "0", the others keep their values, nothing is read again, and the window
// is idle again.
TEST(ClearCharges, AFailureShowsTheBoxOnceStopsAndReturnsToIdle) {
  const struct {
    const char* failing;
    int nth;
    std::size_t linesSent;
    std::array<std::string, 7> boxes;
  } cases[] = {
      {"AT\\C11", 0, 1, {"40", "10", "30", "1200", "300", "25", "1525"}},
      {"AT\\C21", 0, 2, {"40", "10", "30", "0", "300", "25", "1525"}},
      {"AT\\C01", 0, 3, {"40", "10", "30", "0", "0", "25", "1525"}},
      // the read-back: the second time AT\Y1 is asked
      {"AT\\Y1", 2, 5, {"40", "10", "30", "0", "0", "0", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    ChargeRig rig(WithFault(c.failing, Action::Error, c.nth));
    rig.adapter.SetCharges(0, "30", "25");
    LoadCharges(rig.session, rig.messages, rig.texts, rig.display);
    ASSERT_TRUE(rig.messages.shown.empty());
    rig.device.ClearRecord();
    rig.messages.answers = {Answer::Ok};
    ClearCharges(rig.session, rig.messages, rig.texts, rig.display);
    EXPECT_EQ(rig.device.Lines().size(), c.linesSent);
    EXPECT_EQ(rig.display.boxes, c.boxes);
    EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
    EXPECT_EQ(rig.display.enabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(rig.session.AdapterBusy);
  }
}

TEST(ClearCharges, ASilentAdapterCostsTheLinksWaitAndStillReturnsToIdle) {
  ChargeRig rig(WithFault("AT\\C21", Action::Silence));
  rig.messages.answers = {Answer::Ok};
  ClearCharges(rig.session, rig.messages, rig.texts, rig.display);
  EXPECT_GE(rig.clock.Elapsed(), 10.0);
  EXPECT_EQ(rig.display.boxes[3], "0");
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  EXPECT_FALSE(rig.session.AdapterBusy);
}

}  // namespace
}  // namespace k58
