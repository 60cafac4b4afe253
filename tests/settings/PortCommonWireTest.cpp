// The exact lines the port common settings dialog sends, received by the
// simulated adapter over a real pseudo-terminal, and what it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireRig.h"
#include "image/ReadSettingsImage.h"
#include "settings/MemoryControls.h"
#include "settings/PortCommonSettings.h"

namespace k58 {
namespace {

struct WireCase {
  const char* version;
  std::vector<std::string> lines;
};

// The user's changes on top of the factory settings: TEL1 follows the
// subscription, TEL2 takes i-numbers 1 and 3, the data port announces
// i-number 3 (where the firmware has it), i-number 2 is emptied and the data
// port no longer takes calls without sub-address.
void Change(MemoryControls& controls) {
  controls.Select("Option3", 2);
  controls.SetChecked("Check1(2)", false);
  if (!controls.Enabled("Frame16")) return;
  controls.Select("Option6", 1);
  controls.SetChecked("Check3(1)", true);
  controls.SetChecked("Check4(1)", false);
  if (controls.Enabled("Check5(1)")) controls.SetChecked("Check5(1)", true);
  if (controls.Enabled("Option9(2)")) controls.Select("Option9", 2);
  controls.SetText("Text1(0)", "0312345678");
  controls.SetText("Text1(1)", "");
}

class PortCommonWireTest : public testing::TestWithParam<WireCase> {};

TEST_P(PortCommonWireTest, SendsTheRowsTheFirmwareHasAndTheAdapterKeepsThem) {
  const WireCase& c = GetParam();
  sim::SimConfig config;
  config.version = c.version;
  SimLine line;
  ASSERT_TRUE(ConnectAndRead(line, config));
  Session& session = line.session;

  MemoryControls controls(PortCommonLayout());
  LoadPortCommonSettings(session.image, controls);
  Change(controls);
  ASSERT_TRUE(WritePortCommonSettings(controls, session.image, session.link));

  EXPECT_EQ(line.server->Transcript(), c.lines);

  // Read back from the adapter, the dialog shows what was registered.
  SettingsImage again;
  ASSERT_TRUE(ReadSettingsImage(session.link, again));
  MemoryControls reopened(PortCommonLayout());
  LoadPortCommonSettings(again, reopened);
  EXPECT_EQ(reopened.Selected("Option3"), 2);
  EXPECT_FALSE(reopened.Checked("Check1(2)"));
  EXPECT_EQ(reopened.Checked("Check3(1)"), reopened.Enabled("Frame16"));
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, PortCommonWireTest,
    testing::Values(WireCase{"1.10",
                             {"ATC02", "ATC12", "ATC22", "AT$A6=0", "AT$B6=0", "AT$N6=1", "AT$A5=0",
                              "AT$B5=0", "AT$N5=0"}},
                    WireCase{"1.30",
                             {"ATC02", "ATC12", "ATC22", "AT$A6=0", "AT$B6=0", "AT$N6=1", "AT$A5=0",
                              "AT$B5=0", "AT$N5=0", "AT$E0=1", "AT$A22=1", "AT$B22=1", "AT$N22=1",
                              "AT$A21=1", "AT$B21=1", "AT$N21=1", "AT$E1=0312345678", "AT$E2=#"}},
                    WireCase{"1.40",
                             {"ATC02", "ATC12", "ATC22", "AT$A6=0", "AT$B6=0", "AT$N6=1", "AT$A5=0",
                              "AT$B5=0", "AT$N5=0", "AT$E0=1", "AT$A22=1", "AT$B22=5", "AT$N22=1",
                              "AT$A21=1", "AT$B21=1", "AT$N21=3", "AT$E1=0312345678", "AT$E2=#",
                              "AT$E3=#"}}),
    [](const auto& info) {
      std::string name = std::string("V") + info.param.version;
      name.erase(name.find('.'), 1);
      return name;
    });

}  // namespace
}  // namespace k58
