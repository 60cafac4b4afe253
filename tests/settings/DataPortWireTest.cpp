// The exact lines the data port settings dialog sends, received by the
// simulated adapter over a real pseudo-terminal, what it keeps, and a failure
// between the two throughput BOD commands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "WireRig.h"
#include "image/ReadSettingsImage.h"
#include "settings/DataPortSettings.h"
#include "settings/MemoryControls.h"
#include "sim/SimulatedAdapter.h"

namespace k58 {
namespace {

// On top of the factory settings: no-traffic watch 7 minutes, ER always on,
// a sub-address without address, throughput BOD with BACP, resource BOD on
// outgoing calls, other link timings and thresholds, a calling number,
// forced disconnection after 10 hours, CTI output for TEL2 and, where the
// firmware has them, ring signal 3 for 45 seconds.
void Change(MemoryControls& controls) {
  // Entries are looked up by their text, so the choice does not depend on list positions. The text
  // must be one the list offers, because the result is dereferenced at once.
  controls.SelectEntry("Combo6", *controls.FindEntry("Combo6", "7"));
  controls.Select("Option3", 0);
  controls.SetText("Text4", "");
  // With Text4 emptied and Text2 set to "4321", both fields go out in one command, AT#ZN=/4321:
  // nothing before the slash, the sub-address after it.
  controls.SetText("Text2", "4321");
  // One choice, two commands: index 2 is sent as AT$M1=1 followed by AT$M3=1, the pair that the
  // refusal test below splits.
  controls.Select("Option4", 2);
  controls.Select("Option2", 2);
  // These four lists are set in the order of their commands, $M4 to $M7, which is not the order of
  // the control numbers.
  controls.SelectEntry("Combo1", *controls.FindEntry("Combo1", "50"));
  controls.SelectEntry("Combo3", *controls.FindEntry("Combo3", "10"));
  controls.SelectEntry("Combo2", *controls.FindEntry("Combo2", "60"));
  controls.SelectEntry("Combo4", *controls.FindEntry("Combo4", "40"));
  controls.SetText("Text1", "0612345678");
  controls.SelectEntry("Combo5", *controls.FindEntry("Combo5", "10"));
  controls.Select("Option1", 2);
  // Firmware 1.20 leaves Option5 disabled, so the change ends here and its case expects neither
  // $N13 nor $N14.
  if (!controls.Enabled("Option5")) return;
  controls.Select("Option5", 2);
  // This row sends a code instead of the shown text: "45" goes out as AT$N14=3, whereas "10" in
  // Combo5 goes out as AT$N10=10.
  controls.SelectEntry("Combo7", *controls.FindEntry("Combo7", "45"));
}

// Gives the selected entry's text. std::nullopt stands for no selection, so that state stays
// distinct from an entry whose text is empty.
std::optional<std::string> Shown(const MemoryControls& controls, std::string_view list) {
  const std::optional<int> entry = controls.SelectedEntry(list);
  if (!entry) return std::nullopt;
  return controls.EntryText(list, *entry);
}

struct WireCase {
  const char* version;
  std::vector<std::string> lines;
};

class DataPortWireTest : public testing::TestWithParam<WireCase> {};

TEST_P(DataPortWireTest, SendsTheRowsTheFirmwareHasAndTheDialogShowsThemAgain) {
  const WireCase& c = GetParam();
  sim::SimConfig config;
  config.version = c.version;
  SimLine line;
  ASSERT_TRUE(ConnectAndRead(line, config));
  Session& session = line.session;

  MemoryControls controls(DataPortLayout());
  LoadDataPortSettings(session.image, controls);
  Change(controls);
  ASSERT_TRUE(WriteDataPortSettings(controls, session.image, session.link));

  // The whole transcript is compared, in order, before the adapter is read again, so an extra,
  // missing or moved command fails the case.
  EXPECT_EQ(line.server->Transcript(), c.lines);

  // A fresh image and fresh controls make sure the values checked below came back from the adapter
  // and are not left over from the edit.
  SettingsImage again;
  ASSERT_TRUE(ReadSettingsImage(session.link, again));
  MemoryControls reopened(DataPortLayout());
  LoadDataPortSettings(again, reopened);
  const bool ringing = reopened.Enabled("Option5");
  // 15 is the 13 lines of kBelow13 plus the 2 that From13 appends. Adding a row to either list
  // means changing this number too.
  EXPECT_EQ(ringing, c.lines.size() == 15);
  EXPECT_EQ(Shown(reopened, "Combo6"), "7");
  EXPECT_EQ(reopened.Selected("Option3"), 0);
  EXPECT_EQ(reopened.Text("Text4"), "");
  EXPECT_EQ(reopened.Text("Text2"), "4321");
  EXPECT_EQ(reopened.Selected("Option4"), 2);
  EXPECT_EQ(reopened.Selected("Option2"), 2);
  EXPECT_EQ(Shown(reopened, "Combo1"), "50");
  EXPECT_EQ(Shown(reopened, "Combo3"), "10");
  EXPECT_EQ(Shown(reopened, "Combo2"), "60");
  EXPECT_EQ(Shown(reopened, "Combo4"), "40");
  EXPECT_EQ(reopened.Text("Text1"), "0612345678");
  EXPECT_EQ(Shown(reopened, "Combo5"), "10");
  EXPECT_EQ(reopened.Selected("Option1"), 2);
  EXPECT_EQ(reopened.Selected("Option5"), ringing ? std::optional<int>(2) : std::nullopt);
  EXPECT_EQ(Shown(reopened, "Combo7"), ringing ? std::optional<std::string>("45") : std::nullopt);
}

const std::vector<std::string> kBelow13 = {
    "AT$N9=7",  "AT&D0",    "AT#ZN=/4321", "AT$M1=1",           "AT$M3=1",   "AT$M2=2", "AT$M4=50",
    "AT$M5=10", "AT$M6=60", "AT$M7=40",    "AT$N20=0612345678", "AT$N10=10", "AT$D12=2"};

// The two ring commands go at the end because the transcript comparison depends on order.
std::vector<std::string> From13() {
  std::vector<std::string> lines = kBelow13;
  lines.insert(lines.end(), {"AT$N13=2", "AT$N14=3"});
  return lines;
}

// The versions lie below, exactly at and above 1.30, where the two extra rows begin.
INSTANTIATE_TEST_SUITE_P(Firmware, DataPortWireTest,
                         testing::Values(WireCase{"1.20", kBelow13}, WireCase{"1.30", From13()},
                                         WireCase{"1.60", From13()}),
                         [](const auto& info) {
                           std::string name = std::string("V") + info.param.version;
                           // gtest accepts only letters, digits and underscores here, so "1.30"
                           // becomes V130. A version without a dot would make erase throw.
                           name.erase(name.find('.'), 1);
                           return name;
                         });

TEST(DataPortWire, AnM3CommandTheAdapterRefusesLeavesM1SentAndM3StoredOnly) {
  sim::SimConfig config;
  config.faults.push_back({"AT$M3=*", sim::Fault::Action::Error});
  SimLine line;
  ASSERT_TRUE(ConnectAndRead(line, config));
  Session& session = line.session;
  // Both values must start at 0, otherwise the 1s and 0s checked at the end would not show which
  // step took effect.
  ASSERT_EQ(session.image.Int("$M3"), 0);
  ASSERT_EQ(session.image.Int("$M1"), 0);

  MemoryControls controls(DataPortLayout());
  LoadDataPortSettings(session.image, controls);
  controls.Select("Option4", 2);
  controls.Select("Option2", 1);
  EXPECT_FALSE(WriteDataPortSettings(controls, session.image, session.link));

  const std::vector<std::string> transcript = line.server->Transcript();
  // Three earlier rows, then $M1 and the refused $M3. Nothing follows, so the writer stopped at
  // the refusal.
  ASSERT_EQ(transcript.size(), 5u);
  EXPECT_EQ(transcript[3], "AT$M1=1");
  EXPECT_EQ(transcript[4], "AT$M3=1");
  EXPECT_EQ(session.image.Int("$M1"), 1);
  // The image takes a value before its command is sent, so after the refusal it holds 1 while the
  // adapter still has 0.
  EXPECT_EQ(session.image.Int("$M3"), 1);
  EXPECT_EQ(session.image.Int("$M2"), 0);
  std::optional<std::string> m1, m3, m2;
  line.server->WithAdapter([&](sim::SimulatedAdapter& adapter) {
    m1 = adapter.Value("$M1");
    m3 = adapter.Value("$M3");
    m2 = adapter.Value("$M2");
  });
  EXPECT_EQ(m1, "1");
  EXPECT_EQ(m3, "0");
  EXPECT_EQ(m2, "0");
}

}  // namespace
}  // namespace k58
