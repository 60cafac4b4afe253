// The TEL port dialog's logic without a window: what Load and the rules show,
// and what the writer stores and sends, over an in-memory line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TelPortCases.h"
#include "image/Session.h"
#include "settings/MemoryControls.h"
#include "settings/TelPortLayout.h"
#include "settings/TelPortSettings.h"
#include "support/HookEventPump.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58 {
namespace {

// Lets the shared PlayAndCheck drive the dialog's rules on plain MemoryControls. It keeps a
// reference to the controls, so they must outlive the probe.
class FakeProbe : public TelPortProbe {
 public:
  FakeProbe(MemoryControls& controls, float rom) : controls_(controls), rom_(rom) {}
  std::optional<int> Selected(std::string_view group) override { return controls_.Selected(group); }
  bool Greyed(std::string_view control) override { return controls_.Greyed(control); }
  std::string Label2Text() override { return controls_.Text("Label2"); }
  void Click(std::string_view group, int index) override {
    // A greyed group swallows the click before Select, so neither the selection nor the rules
    // change.
    if (controls_.Greyed(group)) return;
    controls_.Select(group, index);
    // The rules run after Select, so they work on the choice just made; they also need the
    // firmware version, because what is usable depends on it.
    TelPortOptionClicked(group, rom_, controls_);
  }

 private:
  MemoryControls& controls_;
  float rom_;
};

class TelPortLoadTest : public testing::TestWithParam<TelPortCase> {};

TEST_P(TelPortLoadTest, ShowsWhatTheFirmwareAndTheRulesAllow) {
  const TelPortCase& c = GetParam();
  const SettingsImage image = TelPortCaseImage(c.port, c.rom, c.entries);
  MemoryControls controls(TelPortLayout());
  LoadTelPortSettings(c.port, image, controls);
  FakeProbe probe(controls, c.rom);
  PlayAndCheck(c, probe);
}

INSTANTIATE_TEST_SUITE_P(Cases, TelPortLoadTest, testing::ValuesIn(TelPortCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An adapter that echoes and answers OK, except ERROR for one line.
struct Line {
  VirtualClock clock;
  // Members are built in this order: the device needs the clock, and the session needs the device,
  // the clock and the pump.
  ScriptedDevice device{clock};
  HookEventPump pump;
  Session session{device, clock, pump};
  std::string failOn;

  Line() {
    device.Open("/dev/scripted");
    // No connection is negotiated here, so the link is told by hand which replies to expect: the
    // echoed line and worded result codes, just as the responder below gives them.
    session.link.EchoOn = true;
    session.link.VerboseCodes = true;
    // The responder looks at failOn for each line, so a test may set it after construction. It
    // captures this, so a Line must stay where it was built.
    device.responder = [this](const std::string& line) {
      return line + "\r" + (line == failOn ? "\r\nERROR\r\n" : "\r\nOK\r\n");
    };
  }
};

// What port 1 sends at ROM 1.60 with the shared values, in row order. Row n is at index n - 1, so
// row 10, the rejection, is at index 9.
const std::vector<std::string> kTel1AllRows = {
    "AT$A1=1",  "AT&H1=0",    "AT$A8=1",    "AT$A9=1",  "AT$A10=0", "AT$A11=1", "AT$A12=0",
    "AT$A13=1", "AT\\T1/2*2", "AT\\T1/1*1", "AT$A15=0", "AT$A16=1", "AT$A17=0", "AT$A18=1",
    "AT$A19=2", "AT$A23=1",   "AT$A24=0",   "AT$A29=0", "AT$A30=1"};

TEST(WriteTelPortSettings, StopsAtTheFirstFailureWithEntriesUpToItStored) {
  struct Case {
    const char* name;
    int failingRow;  // 1-based
  };
  for (const Case c :
       {Case{"first row", 1}, Case{"call waiting, in the middle", 9}, Case{"last row", 19}}) {
    SCOPED_TRACE(c.name);
    Line line;
    SettingsImage& image = line.session.image;
    image = TelPortCaseImage(1, 1.60f, "");
    MemoryControls controls(TelPortLayout());
    LoadTelPortSettings(1, image, controls);
    // The user flips every group; the image still holds the old values.
    for (const TelPortRow& row : kTelPortRows)
      controls.Select(row.group, (controls.Selected(row.group).value() + 1) % row.options);
    // Taken after the flips, which touch only the controls, and before the write, which changes
    // the image through the reference above.
    const SettingsImage before = image;
    line.failOn = "";
    // The failing row's command carries the flipped value.
    {
      const TelPortRow& row = kTelPortRows[c.failingRow - 1];
      line.failOn = TelPortCommand(row, 1, ValueForOption(row, *controls.Selected(row.group)));
    }

    EXPECT_FALSE(WriteTelPortSettings(1, controls, image, line.session.link));

    // The failing line is itself sent and nothing follows it: a failure in row 9 leaves nine
    // lines.
    EXPECT_EQ(line.device.Lines().size(), static_cast<std::size_t>(c.failingRow));
    EXPECT_EQ(line.device.Lines().back(), line.failOn);
    for (int i = 0; i < 19; ++i) {
      const TelPortRow& row = kTelPortRows[i];
      const std::string reg = PortRegister(row.tel1Register, 1);
      // The failing row counts as stored although the adapter answered ERROR. With row 9 failing,
      // indexes 0 to 8 hold the flipped values and 9 to 18 the old ones.
      if (i < c.failingRow) {
        EXPECT_EQ(image.Int(reg), ValueForOption(row, *controls.Selected(row.group))) << reg;
        // Shows that the flip really changed the value; otherwise the check above would pass
        // without any store.
        EXPECT_NE(image.Int(reg), before.Int(reg)) << reg;
      } else {
        EXPECT_EQ(image.Int(reg), before.Int(reg)) << reg;
      }
    }
    // A write for port 1 must leave the other port's register alone.
    EXPECT_EQ(image.Int("$B1"), before.Int("$B1"));
  }
}

TEST(WriteTelPortSettings, GroupWithoutSelectionResendsTheStoredValue) {
  Line line;
  SettingsImage& image = line.session.image;
  // Values no option shows, the inverted rejection among them.
  image = TelPortCaseImage(2, 1.00f, "$A1=3 &H1=5 \\T1/2*=7 \\T1/1*=2");
  MemoryControls controls(TelPortLayout());
  LoadTelPortSettings(2, image, controls);

  ASSERT_TRUE(WriteTelPortSettings(2, controls, image, line.session.link));

  const std::vector<std::string>& sent = line.device.Lines();
  // At ROM 1.00 only 14 of the 19 rows go out; the others belong to registers this firmware lacks.
  ASSERT_EQ(sent.size(), 14u);
  // The entries use TEL1 spellings, so $A1=3 was put into $B1 for port 2 and comes back unchanged.
  EXPECT_EQ(sent[0], "AT$B1=3");
  EXPECT_EQ(sent[1], "AT&H2=5");
  EXPECT_EQ(sent[8], "AT\\T2/2*7");
  EXPECT_EQ(sent[9], "AT\\T2/1*2");
  // The rejection row stores the opposite of its option index, but a stored 2 is resent as it is,
  // without being inverted.
  EXPECT_EQ(image.Int("\\T2/1*"), 2);
  EXPECT_EQ(image.Int("$B1"), 3);
}

TEST(WriteTelPortSettings, ClickDuringTheWriteCountsOnlyForRowsNotYetRead) {
  Line line;
  SettingsImage& image = line.session.image;
  image = TelPortCaseImage(1, 1.60f, "");
  MemoryControls controls(TelPortLayout());
  LoadTelPortSettings(1, image, controls);
  // The link lets events run once before each line: pass 3 comes before row
  // 3 is written, after its group was read.
  line.pump.hook = [&](int pass) {
    // Acting on one pass only puts the clicks at a known point: row 2 is sent, row 3 is read but
    // waiting, row 10 is untouched.
    if (pass != 3) return;
    controls.Select("Option6", 1);   // row 2: already sent
    controls.Select("Option19", 0);  // row 3: read, not yet written
    controls.Select("Option2", 1);   // row 10: still to come
  };

  ASSERT_TRUE(WriteTelPortSettings(1, controls, image, line.session.link));

  std::vector<std::string> expected = kTel1AllRows;
  // Option index 1 of the inverted rejection means value 0, so only this line differs from the
  // undisturbed write.
  expected[9] = "AT\\T1/1*0";
  EXPECT_EQ(line.device.Lines(), expected);
  // The image follows what was sent, not what the groups show now: Option6 is at 1 and Option19 at
  // 0, yet their registers keep 0 and 1.
  EXPECT_EQ(image.Int("&H1"), 0);
  EXPECT_EQ(image.Int("$A8"), 1);
  EXPECT_EQ(image.Int("\\T1/1*"), 0);
}

TEST(TelPortForm, OnlyTheTwoTelephonePortsHaveOne) {
  EXPECT_EQ(TelPortFormOf(1).formName, "Ana_A");
  EXPECT_EQ(TelPortFormOf(2).formName, "Ana_B");
  EXPECT_EQ(TelPortFormOf(2).helpContext, 3);
  // Ports on both sides of the valid range, 0 and 3, throw instead of falling back to one of the
  // two forms.
  EXPECT_THROW(TelPortFormOf(0), std::invalid_argument);
  EXPECT_THROW(TelPortCommand(kTelPortRows[0], 3, 1), std::invalid_argument);
}

}  // namespace
}  // namespace k58
