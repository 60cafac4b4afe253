// The exact lines the register button sends, received by the simulated
// adapter over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TelPortCases.h"
#include "settings/MemoryControls.h"
#include "settings/TelPortLayout.h"
#include "settings/TelPortSettings.h"
#include "support/SimLine.h"

namespace k58 {
namespace {

// The version is given twice: rom goes into the image and decides which rows are written, while
// version sets up the simulated adapter. The two must agree.
struct WireCase {
  float rom;
  const char* version;
  // Later features stand at the end of the table, so a count is enough to describe a firmware: 14
  // rows at 1.00, three more at 1.30, one more each at 1.50 and 1.60.
  std::size_t rows;  // the rows this firmware has
};

// With the groups as Load left them, except ring signal 1 and "reject"
// chosen by the user, so the inverted rejection value shows.
const std::vector<std::string> kTel1 = {
    "AT$A1=1",  "AT&H1=0",    "AT$A8=0",    "AT$A9=1",  "AT$A10=0", "AT$A11=1", "AT$A12=0",
    "AT$A13=1", "AT\\T1/2*2", "AT\\T1/1*0", "AT$A15=0", "AT$A16=1", "AT$A17=0", "AT$A18=1",
    "AT$A19=2", "AT$A23=1",   "AT$A24=0",   "AT$A29=0", "AT$A30=1"};
const std::vector<std::string> kTel2 = {
    "AT$B1=1",  "AT&H2=0",    "AT$B8=0",    "AT$B9=1",  "AT$B10=0", "AT$B11=1", "AT$B12=0",
    "AT$B13=1", "AT\\T2/2*2", "AT\\T2/1*0", "AT$B15=0", "AT$B16=1", "AT$B17=0", "AT$B18=1",
    "AT$B19=2", "AT$B23=1",   "AT$B24=0",   "AT$B29=0", "AT$B30=1"};

class TelPortWireTest : public testing::TestWithParam<WireCase> {};

TEST_P(TelPortWireTest, SendsEachRowTheFirmwareHasInTableOrder) {
  const WireCase& c = GetParam();
  sim::SimConfig config;
  config.version = c.version;
  SimLine line;
  ASSERT_TRUE(line.Connect(config));
  sim::SimServer& server = *line.server;
  Session& session = line.session;

  for (int port : {1, 2}) {
    SCOPED_TRACE(port);
    // Drops the lines of connecting and of the port before, so the transcript holds this write
    // alone.
    server.ClearTranscript();
    // Replaces the whole image, so nothing written for port 1 carries over to port 2.
    session.image = TelPortCaseImage(port, c.rom, "");
    MemoryControls controls(TelPortLayout());
    LoadTelPortSettings(port, session.image, controls);
    controls.Select("Option19", 0);
    controls.Select("Option2", 1);

    ASSERT_TRUE(WriteTelPortSettings(port, controls, session.image, session.link));

    const std::vector<std::string>& all = port == 1 ? kTel1 : kTel2;
    // At 1.30 this compares the first 17 lines, ending with AT$A24=0 for port 1.
    EXPECT_EQ(server.Transcript(), std::vector<std::string>(all.begin(), all.begin() + c.rows));
    EXPECT_EQ(session.image.Int(PortRegister("\\T1/1*", port)), 0);
    EXPECT_EQ(session.image.Int(PortRegister("$A8", port)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Firmware, TelPortWireTest,
                         testing::Values(WireCase{1.00f, "1.00", 14}, WireCase{1.30f, "1.30", 17},
                                         WireCase{1.50f, "1.50", 18}, WireCase{1.60f, "1.60", 19}),
                         [](const auto& info) {
                           std::string name = std::string("V") + info.param.version;
                           // Test names may not contain a dot, so "1.30" becomes V130.
                           name.erase(name.find('.'), 1);
                           return name;
                         });

}  // namespace
}  // namespace k58
