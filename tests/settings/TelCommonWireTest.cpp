// The exact lines the TEL1/2 common settings dialog sends, received by the
// simulated adapter over a real pseudo-terminal, and what it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireRig.h"
#include "image/ReadSettingsImage.h"
#include "settings/MemoryControls.h"
#include "settings/TelCommonSettings.h"

namespace k58 {
namespace {

struct WireCase {
  const char* version;
  std::vector<std::string> lines;
};

// The user's changes on top of the factory settings: every group and list
// moved off its default, a contract number, the first forwarding row
// complete with the longest sub-address, the second an address only, the
// third left empty, and the off-hook alarm on where the firmware has it.
void Change(MemoryControls& controls) {
  controls.Select("Option1", 1);
  controls.Select("Option2", 1);
  controls.SetText("Text2", "0312345678");
  controls.Select("Option3", 0);
  controls.Select("Option4", 0);
  controls.SelectEntryByText("Combo1", "9");
  controls.Select("Option5", 1);
  controls.SelectEntry("Combo2", 4);
  controls.SetText("Text3(0)", "0311112222");
  controls.SetText("Text4(0)", "1234567890123456789");
  controls.SetText("Text5(0)", "09011112222");
  controls.SetText("Text3(1)", "0422223333");
  controls.SetText("Text5(1)", "0120444555");
  controls.Select("Option8", 1);
  controls.Select("Option6", 2);
  controls.Select("Option7", 2);
  controls.SelectEntryByText("Combo3", "15");
  controls.Select("Option9", 1);
  if (controls.Enabled("Option10")) controls.Select("Option10", 1);
}

const std::vector<std::string> kBelow11 = {
    "AT$D2=1",          "AT$D3=1",  "AT$D11=0312345678",
    "AT$D5=0",          "AT$D6=0",  "AT$D8=9",
    "AT$D7=1",          "AT$Z5=4",  "AT$Y0=09011112222",
    "AT$Y1=0120444555", "AT$Y2=#",  "AT$Z0=0311112222/1234567890123456789",
    "AT$Z1=0422223333", "AT$Z2=#",  "AT$D64=1",
    "AT$D73=2",         "AT$D75=2", "AT$D74=15",
    "AT$D65=1"};

std::vector<std::string> With(std::vector<std::string> lines, const std::string& last) {
  lines.push_back(last);
  return lines;
}

class TelCommonWireTest : public testing::TestWithParam<WireCase> {};

TEST_P(TelCommonWireTest, SendsTheRowsTheFirmwareHasAndTheAdapterKeepsThem) {
  const WireCase& c = GetParam();
  sim::SimConfig config;
  config.version = c.version;
  SimLine line;
  ASSERT_TRUE(ConnectAndRead(line, config));
  Session& session = line.session;

  MemoryControls controls(TelCommonLayout());
  LoadTelCommonSettings(session.image, controls);
  Change(controls);
  ASSERT_FALSE(ForwardingRowWithoutAddress(controls));
  ASSERT_TRUE(WriteTelCommonSettings(controls, session.image, session.link));

  EXPECT_EQ(line.server->Transcript(), c.lines);

  // Read back from the adapter, the dialog shows what was registered.
  SettingsImage again;
  ASSERT_TRUE(ReadSettingsImage(session.link, again));
  MemoryControls reopened(TelCommonLayout());
  LoadTelCommonSettings(again, reopened);
  EXPECT_EQ(reopened.Selected("Option1"), 1);
  EXPECT_EQ(reopened.Text("Text2"), "0312345678");
  EXPECT_EQ(reopened.EntryText("Combo1", *reopened.SelectedEntry("Combo1")), "9");
  EXPECT_EQ(reopened.SelectedEntry("Combo2"), 4);
  EXPECT_EQ(reopened.Text("Text4(0)"), "1234567890123456789");
  EXPECT_EQ(reopened.Text("Text3(1)"), "0422223333");
  EXPECT_EQ(reopened.Text("Text4(1)"), "");
  EXPECT_EQ(reopened.Text("Text5(2)"), "");
  EXPECT_EQ(reopened.Selected("Option7"), 2);
  EXPECT_EQ(reopened.EntryText("Combo3", *reopened.SelectedEntry("Combo3")), "15");
  EXPECT_EQ(reopened.Selected("Option10"),
            reopened.Enabled("Option10") ? std::optional<int>(1) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Firmware, TelCommonWireTest,
                         testing::Values(WireCase{"1.00", kBelow11},
                                         WireCase{"1.10", With(kBelow11, "AT$D80=1")}),
                         [](const auto& info) {
                           std::string name = std::string("V") + info.param.version;
                           name.erase(name.find('.'), 1);
                           return name;
                         });

}  // namespace
}  // namespace k58
