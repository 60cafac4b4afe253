// The exact lines each settings dialog sends, received by the simulated
// adapter over a real pseudo-terminal, and what it keeps: one row per dialog
// and firmware version, with the user's changes and the expected lines as
// data. Then a failure between the data port's two throughput BOD commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "TelPortCases.h"
#include "WireRig.h"
#include "image/ReadSettingsImage.h"
#include "settings/DataPortSettings.h"
#include "settings/MemoryControls.h"
#include "settings/SelfAddressSettings.h"
#include "settings/SettingsGroups.h"
#include "settings/SpeedDialSettings.h"
#include "settings/TelCommonSettings.h"
#include "settings/TelPortSettings.h"
#include "sim/SimulatedAdapter.h"

namespace k58 {
namespace {

// One press of the register button, as the checks after it see it.
struct Registered {
  const SettingsGroup& group;
  const MemoryControls& controls;  // as they were registered
  Session& session;
  // The lines this press was expected to send, not a copy of the transcript. The comparison before
  // the check is an EXPECT, so a check still runs when the two differ.
  const std::vector<std::string>& lines;
};

// The dialog opened again on a fresh read-out of the adapter.
std::optional<MemoryControls> Reopened(const Registered& r) {
  // Filled from the adapter over the link instead of reusing session.image, which the write itself
  // has already changed. Only this way does a check prove that the adapter kept a value. The
  // read-out's own commands follow the registered lines, so the transcript must be compared before
  // a check calls this.
  SettingsImage again;
  if (!ReadSettingsImage(r.session.link, again)) {
    ADD_FAILURE() << "read-out after registering failed";
    return std::nullopt;
  }
  // Starts from the bare layout, so whatever the checks find here was put there by load from the
  // fresh image, not left over from the user's changes.
  MemoryControls reopened(r.group.form.layout());
  r.group.load(again, reopened);
  return reopened;
}

// Returns nullopt when the list has no selected entry, so a comparison tells "nothing selected"
// apart from every entry text. CheckDataPort relies on this for Combo7 on firmware without the
// ring rows.
std::optional<std::string> Shown(const MemoryControls& controls, std::string_view list) {
  const std::optional<int> entry = controls.SelectedEntry(list);
  if (!entry) return std::nullopt;
  return controls.EntryText(list, *entry);
}

// --- Port common ---------------------------------------------------------

// On top of the factory settings: TEL1 follows the subscription, TEL2 takes
// i-numbers 1 and 3, the data port announces i-number 3 (where the firmware
// has it), i-number 2 is emptied and the data port no longer takes calls
// without sub-address.
void ChangePortCommon(MemoryControls& controls) {
  controls.Select("Option3", 2);
  // The box is inverted: clearing it writes 1, which is why the expected lines hold AT$N6=1 beside
  // AT$A6=0 and AT$B6=0.
  controls.SetChecked("Check1(2)", false);
  // Firmware 1.10 has this frame disabled and gets just the two changes above; its expected list
  // ends after the nine common lines.
  if (!controls.Enabled("Frame16")) return;
  controls.Select("Option6", 1);
  // The three boxes of one port add up to one number, worth 1, 2 and 4. With the first checked,
  // the second cleared and the third checked, TEL2 sends AT$B22=5. On 1.30 the third box is
  // disabled and the same steps give AT$B22=1.
  controls.SetChecked("Check3(1)", true);
  controls.SetChecked("Check4(1)", false);
  if (controls.Enabled("Check5(1)")) controls.SetChecked("Check5(1)", true);
  // Entry 2 is written as 3, since these values count from 1: AT$N21=3 on 1.40. On 1.30 that
  // option is disabled, the choice stays as loaded and the line is AT$N21=1.
  if (controls.Enabled("Option9(2)")) controls.Select("Option9", 2);
  controls.SetText("Text1(0)", "0312345678");
  // An emptied number is still sent, as AT$E2=#, so that the adapter drops what it held.
  controls.SetText("Text1(1)", "");
}

void CheckPortCommon(const Registered& r) {
  const std::optional<MemoryControls> reopened = Reopened(r);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->Selected("Option3"), 2);
  EXPECT_FALSE(reopened->Checked("Check1(2)"));
  // One comparison for both kinds of firmware: the box must come back checked where the frame is
  // enabled and unchecked where it is not.
  EXPECT_EQ(reopened->Checked("Check3(1)"), reopened->Enabled("Frame16"));
}

// --- TEL ports -----------------------------------------------------------

// The groups as Load leaves them, except ring signal 1 and "reject" chosen by
// the user, so the inverted rejection value shows.
void ChangeTelPort(MemoryControls& controls) {
  controls.Select("Option19", 0);
  // Entry 1 is selected here and entry 0 above, yet both registers CheckTelPort looks at must end
  // up 0. A writer that forgot the inversion would send a 1.
  controls.Select("Option2", 1);
}

// The dialog opens on an image as a read-out at that firmware leaves it.
template <int Port>
void StartTelPort(Session& session, std::string_view version) {
  // Replaces the session's image only; the simulated adapter keeps its own values. The dialog
  // therefore loads from this image, and the expected lines follow from it and not from the
  // read-out. std::stof takes no string_view, hence the temporary string.
  session.image = TelPortCaseImage(Port, std::stof(std::string(version)), "");
}

template <int Port>
void CheckTelPort(const Registered& r) {
  // Looks at the image the write updated, without reopening the dialog. The names are given as
  // TEL1's and PortRegister turns them into the port's own, so one template serves both ports.
  EXPECT_EQ(r.session.image.Int(PortRegister("\\T1/1*", Port)), 0);
  EXPECT_EQ(r.session.image.Int(PortRegister("$A8", Port)), 0);
}

// In sending order, with the rows that newer firmware adds at the end, which is what First depends
// on. The first 14 lines, up to AT$A18, are for 1.00; 1.30 adds three up to AT$A24, 1.50 adds
// AT$A29 and 1.60 adds AT$A30. A row inserted elsewhere shifts all these cuts.
const std::vector<std::string> kTel1 = {
    "AT$A1=1",  "AT&H1=0",    "AT$A8=0",    "AT$A9=1",  "AT$A10=0", "AT$A11=1", "AT$A12=0",
    "AT$A13=1", "AT\\T1/2*2", "AT\\T1/1*0", "AT$A15=0", "AT$A16=1", "AT$A17=0", "AT$A18=1",
    "AT$A19=2", "AT$A23=1",   "AT$A24=0",   "AT$A29=0", "AT$A30=1"};
// Must stay line for line parallel to kTel1, with the same values, because the same row counts cut
// both lists.
const std::vector<std::string> kTel2 = {
    "AT$B1=1",  "AT&H2=0",    "AT$B8=0",    "AT$B9=1",  "AT$B10=0", "AT$B11=1", "AT$B12=0",
    "AT$B13=1", "AT\\T2/2*2", "AT\\T2/1*0", "AT$B15=0", "AT$B16=1", "AT$B17=0", "AT$B18=1",
    "AT$B19=2", "AT$B23=1",   "AT$B24=0",   "AT$B29=0", "AT$B30=1"};

// The first `rows` lines: the rows this firmware has.
std::vector<std::string> First(const std::vector<std::string>& lines, std::size_t rows) {
  // `rows` must not exceed the size of the list, as the iterator is not checked; the largest count
  // used is 19, the full length.
  return {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(rows)};
}

// --- Speed dials and self addresses -------------------------------------

void TypeSpeedDials(MemoryControls& controls) {
  // Dials 3 and 4 hold the same number and differ only in the sub-address, so the lines show the
  // slash appearing with one (AT&Z13=12345678/90) and missing without (AT&Z14=12345678).
  controls.SetText("Text1(3)", "12345678");
  controls.SetText("Text2(3)", "90");
  controls.SetText("Text1(4)", "12345678");
  controls.SetText("Text3(9)", "01234567890123456789012345678901");
  controls.SetText("Text4(9)", "1234567890123456789");
}

// Gives ClearSpeedDials the one-argument signature that Press::change needs. The lines expected
// afterwards empty the dials of both ports.
void ClearAllSpeedDials(MemoryControls& controls) { ClearSpeedDials(0, controls); }

void TypeSelfAddresses(MemoryControls& controls) {
  controls.SetText("Text1", "12345678");
  controls.SetText("Text2(3)", "0311112222");
  controls.SetText("Text6", "90");
}

void ClearAllSelfAddresses(MemoryControls& controls) { ClearSelfAddresses("Command1", controls); }

// A new opening shows every field as it was registered.
void CheckEveryField(const Registered& r) {
  const std::optional<MemoryControls> reopened = Reopened(r);
  ASSERT_TRUE(reopened);
  for (const ControlSpec& spec : r.group.form.layout()) {
    // Other kinds of control have no text to compare. Walking the layout instead of naming fields
    // lets one check serve both dialogs and both presses, the cleared one included.
    if (spec.kind != ControlKind::TextField) continue;
    const std::string key = ControlKey(spec);
    EXPECT_EQ(reopened->Text(key), r.controls.Text(key)) << key;
  }
}

// Builds the full set of 20 lines, each emptying its dial, and then replaces the given ones, so
// the count stays 20. Index 0 to 9 is TEL1 and 10 to 19 is TEL2: index 19 is port 2, dial 9, that
// is AT&Z29.
std::vector<std::string> SpeedDialLines(const std::vector<std::pair<int, std::string>>& set) {
  std::vector<std::string> lines;
  for (int port = 1; port <= 2; ++port) {
    for (int i = 0; i < 10; ++i) lines.push_back("AT&Z" + std::to_string(port * 10 + i) + "=#");
  }
  // Overwrites in place, so `at` has to lie between 0 and 19.
  for (const auto& [at, line] : set) lines[at] = line;
  return lines;
}

// --- TEL1/2 common --------------------------------------------------------

// Every group and list moved off its default, a contract number, the first
// forwarding row complete with the longest sub-address, the second an
// address only, the third left empty, and the off-hook alarm on where the
// firmware has it.
void ChangeTelCommon(MemoryControls& controls) {
  controls.Select("Option1", 1);
  controls.Select("Option2", 1);
  controls.SetText("Text2", "0312345678");
  controls.Select("Option3", 0);
  controls.Select("Option4", 0);
  // Chosen by its text, and the line carries that same number, AT$D8=9. Combo2 below is chosen by
  // position instead, and entry 4 gives AT$Z5=4.
  controls.SelectEntryByText("Combo1", "9");
  controls.Select("Option5", 1);
  controls.SelectEntry("Combo2", 4);
  // Text3 and Text4 of a row are joined into one line, AT$Z0=0311112222/1234567890123456789, while
  // Text5 goes out separately as AT$Y0. All the $Y lines are sent before the $Z lines.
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
  // Makes sure the typed rows do not trip the dialog's own check for a row lacking an address. A
  // failed ASSERT leaves only this function; the test body stops by asking HasFatalFailure.
  ASSERT_FALSE(ForwardingRowWithoutAddress(controls));
}

void CheckTelCommon(const Registered& r) {
  const std::optional<MemoryControls> reopened = Reopened(r);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->Selected("Option1"), 1);
  EXPECT_EQ(reopened->Text("Text2"), "0312345678");
  EXPECT_EQ(reopened->EntryText("Combo1", *reopened->SelectedEntry("Combo1")), "9");
  EXPECT_EQ(reopened->SelectedEntry("Combo2"), 4);
  EXPECT_EQ(reopened->Text("Text4(0)"), "1234567890123456789");
  EXPECT_EQ(reopened->Text("Text3(1)"), "0422223333");
  EXPECT_EQ(reopened->Text("Text4(1)"), "");
  EXPECT_EQ(reopened->Text("Text5(2)"), "");
  EXPECT_EQ(reopened->Selected("Option7"), 2);
  EXPECT_EQ(reopened->EntryText("Combo3", *reopened->SelectedEntry("Combo3")), "15");
  // Firmware 1.00 has this group disabled, and a fresh opening must then show no selection at all,
  // not entry 0.
  EXPECT_EQ(reopened->Selected("Option10"),
            reopened->Enabled("Option10") ? std::optional<int>(1) : std::nullopt);
}

const std::vector<std::string> kTelCommonBelow11 = {
    "AT$D2=1",          "AT$D3=1",  "AT$D11=0312345678",
    "AT$D5=0",          "AT$D6=0",  "AT$D8=9",
    "AT$D7=1",          "AT$Z5=4",  "AT$Y0=09011112222",
    "AT$Y1=0120444555", "AT$Y2=#",  "AT$Z0=0311112222/1234567890123456789",
    "AT$Z1=0422223333", "AT$Z2=#",  "AT$D64=1",
    "AT$D73=2",         "AT$D75=2", "AT$D74=15",
    "AT$D65=1"};

// Takes the list by value, so the shared constants stay unchanged. It can only append, which fits
// because the lines added for newer firmware come last.
std::vector<std::string> With(std::vector<std::string> lines,
                              std::initializer_list<std::string> more) {
  lines.insert(lines.end(), more);
  return lines;
}

// --- Data port -----------------------------------------------------------

// No-traffic watch 7 minutes, ER always on, a sub-address without address,
// throughput BOD with BACP, resource BOD on outgoing calls, other link
// timings and thresholds, a calling number, forced disconnection after 10
// hours, CTI output for TEL2 and, where the firmware has them, ring signal 3
// for 45 seconds.
void ChangeDataPort(MemoryControls& controls) {
  // FindEntry's result is dereferenced unchecked, so each text used in this function must exist in
  // its list.
  controls.SelectEntry("Combo6", *controls.FindEntry("Combo6", "7"));
  controls.Select("Option3", 0);
  // With the address empty, the sub-address keeps its slash and the line becomes AT#ZN=/4321.
  controls.SetText("Text4", "");
  controls.SetText("Text2", "4321");
  // This single choice needs two commands, AT$M1=1 and then AT$M3=1. The last test in this file
  // breaks the write between them.
  controls.Select("Option4", 2);
  controls.Select("Option2", 2);
  controls.SelectEntry("Combo1", *controls.FindEntry("Combo1", "50"));
  controls.SelectEntry("Combo3", *controls.FindEntry("Combo3", "10"));
  controls.SelectEntry("Combo2", *controls.FindEntry("Combo2", "60"));
  controls.SelectEntry("Combo4", *controls.FindEntry("Combo4", "40"));
  controls.SetText("Text1", "0612345678");
  controls.SelectEntry("Combo5", *controls.FindEntry("Combo5", "10"));
  controls.Select("Option1", 2);
  if (!controls.Enabled("Option5")) return;
  controls.Select("Option5", 2);
  // The line carries the entry's value, not its text: "45" is sent as AT$N14=3.
  controls.SelectEntry("Combo7", *controls.FindEntry("Combo7", "45"));
}

void CheckDataPort(const Registered& r) {
  const std::optional<MemoryControls> reopened = Reopened(r);
  ASSERT_TRUE(reopened);
  const bool ringing = reopened->Enabled("Option5");
  // Ties the dialog to the firmware: 15 lines are expected from 1.30 on and 13 below, and the ring
  // group must be enabled in exactly the first case.
  EXPECT_EQ(ringing, r.lines.size() == 15);
  EXPECT_EQ(Shown(*reopened, "Combo6"), "7");
  EXPECT_EQ(reopened->Selected("Option3"), 0);
  EXPECT_EQ(reopened->Text("Text4"), "");
  EXPECT_EQ(reopened->Text("Text2"), "4321");
  EXPECT_EQ(reopened->Selected("Option4"), 2);
  EXPECT_EQ(reopened->Selected("Option2"), 2);
  EXPECT_EQ(Shown(*reopened, "Combo1"), "50");
  EXPECT_EQ(Shown(*reopened, "Combo3"), "10");
  EXPECT_EQ(Shown(*reopened, "Combo2"), "60");
  EXPECT_EQ(Shown(*reopened, "Combo4"), "40");
  EXPECT_EQ(reopened->Text("Text1"), "0612345678");
  EXPECT_EQ(Shown(*reopened, "Combo5"), "10");
  EXPECT_EQ(reopened->Selected("Option1"), 2);
  EXPECT_EQ(reopened->Selected("Option5"), ringing ? std::optional<int>(2) : std::nullopt);
  EXPECT_EQ(Shown(*reopened, "Combo7"), ringing ? std::optional<std::string>("45") : std::nullopt);
}

const std::vector<std::string> kDataPortBelow13 = {
    "AT$N9=7",  "AT&D0",    "AT#ZN=/4321", "AT$M1=1",           "AT$M3=1",   "AT$M2=2", "AT$M4=50",
    "AT$M5=10", "AT$M6=60", "AT$M7=40",    "AT$N20=0612345678", "AT$N10=10", "AT$D12=2"};
// Built from the constant above during static initialisation, so it has to stay below it in this
// file.
const std::vector<std::string> kDataPortFrom13 = With(kDataPortBelow13, {"AT$N13=2", "AT$N14=3"});

// --- The table -----------------------------------------------------------

// One press of the register button: the user's changes on the dialog as Load
// left it, the lines the adapter must receive, then what must hold.
struct Press {
  void (*change)(MemoryControls&);
  std::vector<std::string> lines;
  void (*check)(const Registered&);
};

struct WireCase {
  std::string_view form;  // the group's form name
  const char* version;
  std::vector<Press> presses;
  // Replaces the read-out's image before the dialog opens; none keeps it.
  void (*start)(Session&, std::string_view version) = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WireCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.form << " " << c.version; }

std::vector<WireCase> Cases() {
  std::vector<WireCase> cases;
  // The lines that every firmware in these cases receives; the later versions append to them.
  const std::vector<std::string> portCommon = {
      "ATC02", "ATC12", "ATC22", "AT$A6=0", "AT$B6=0", "AT$N6=1", "AT$A5=0", "AT$B5=0", "AT$N5=0"};
  cases.push_back({"CommDat", "1.10", {{ChangePortCommon, portCommon, CheckPortCommon}}});
  cases.push_back({"CommDat",
                   "1.30",
                   {{ChangePortCommon,
                     With(portCommon, {"AT$E0=1", "AT$A22=1", "AT$B22=1", "AT$N22=1", "AT$A21=1",
                                       "AT$B21=1", "AT$N21=1", "AT$E1=0312345678", "AT$E2=#"}),
                     CheckPortCommon}}});
  cases.push_back(
      {"CommDat",
       "1.40",
       {{ChangePortCommon,
         With(portCommon, {"AT$E0=1", "AT$A22=1", "AT$B22=5", "AT$N22=1", "AT$A21=1", "AT$B21=1",
                           "AT$N21=3", "AT$E1=0312345678", "AT$E2=#", "AT$E3=#"}),
         CheckPortCommon}}});

  // How many leading lines of kTel1 and kTel2 each firmware receives, listed at the versions where
  // the count changes.
  const std::pair<const char*, std::size_t> kTelPortRows[] = {
      {"1.00", 14}, {"1.30", 17}, {"1.50", 18}, {"1.60", 19}};
  for (const auto& [version, rows] : kTelPortRows) {
    cases.push_back({"Ana_A",
                     version,
                     {{ChangeTelPort, First(kTel1, rows), CheckTelPort<1>}},
                     StartTelPort<1>});
    cases.push_back({"Ana_B",
                     version,
                     {{ChangeTelPort, First(kTel2, rows), CheckTelPort<2>}},
                     StartTelPort<2>});
  }

  // Typed entries, then "全クリア" and "登録".
  cases.push_back(
      {"Tan_A",
       "1.60",
       {{TypeSpeedDials,
         SpeedDialLines({{3, "AT&Z13=12345678/90"},
                         {4, "AT&Z14=12345678"},
                         {19, "AT&Z29=01234567890123456789012345678901/1234567890123456789"}}),
         CheckEveryField},
        {ClearAllSpeedDials, SpeedDialLines({}), CheckEveryField}}});
  // Emptying is spelled differently here than for speed dials: a bare # without the equals sign,
  // as in AT#ZA0#. The second press opens on the image the first one left, so it has typed entries
  // to clear.
  cases.push_back({"DIAL",
                   "1.60",
                   {{TypeSelfAddresses,
                     {"AT$A20=12345678", "AT#ZA0#", "AT#ZA1#", "AT#ZA2#", "AT#ZA3=0311112222",
                      "AT#ZA4#",         "AT#ZA5#", "AT#ZA6#", "AT#ZA7#", "AT#ZA#",
                      "AT$B20#",         "AT#ZB0#", "AT#ZB1#", "AT#ZB2#", "AT#ZB3#",
                      "AT#ZB4#",         "AT#ZB5#", "AT#ZB6#", "AT#ZB7#", "AT#ZB=90"},
                     CheckEveryField},
                    {ClearAllSelfAddresses,
                     {"AT$A20#", "AT#ZA0#", "AT#ZA1#", "AT#ZA2#", "AT#ZA3#", "AT#ZA4#", "AT#ZA5#",
                      "AT#ZA6#", "AT#ZA7#", "AT#ZA#",  "AT$B20#", "AT#ZB0#", "AT#ZB1#", "AT#ZB2#",
                      "AT#ZB3#", "AT#ZB4#", "AT#ZB5#", "AT#ZB6#", "AT#ZB7#", "AT#ZB#"},
                     CheckEveryField}}});

  cases.push_back({"TEL12Comm", "1.00", {{ChangeTelCommon, kTelCommonBelow11, CheckTelCommon}}});
  cases.push_back({"TEL12Comm",
                   "1.10",
                   {{ChangeTelCommon, With(kTelCommonBelow11, {"AT$D80=1"}), CheckTelCommon}}});

  for (const char* version : {"1.30", "1.60"})
    cases.push_back({"Data_1", version, {{ChangeDataPort, kDataPortFrom13, CheckDataPort}}});
  // Covers the side below 1.30, where the two ring lines must not be sent.
  cases.push_back({"Data_1", "1.20", {{ChangeDataPort, kDataPortBelow13, CheckDataPort}}});
  return cases;
}

const SettingsGroup* GroupOf(std::string_view form) {
  for (const SettingsGroup& group : SettingsGroups()) {
    if (group.form.formName == form) return &group;
  }
  return nullptr;
}

class SettingsWireTest : public testing::TestWithParam<WireCase> {};

TEST_P(SettingsWireTest, SendsTheRowsTheFirmwareHasAndTheAdapterKeepsThem) {
  const WireCase& c = GetParam();
  const SettingsGroup* group = GroupOf(c.form);
  ASSERT_NE(group, nullptr) << c.form;
  sim::SimConfig config;
  config.version = c.version;
  SimLine line;
  ASSERT_TRUE(ConnectAndRead(line, config));
  Session& session = line.session;
  // Has to come after ConnectAndRead, which fills the image that this replaces.
  if (c.start) c.start(session, c.version);

  for (std::size_t i = 0; i < c.presses.size(); ++i) {
    SCOPED_TRACE("press " + std::to_string(i + 1));
    const Press& press = c.presses[i];
    // From the second press on, the transcript also holds the read-out made by the previous check,
    // which would spoil the exact comparison below.
    line.server->ClearTranscript();
    MemoryControls controls(group->form.layout());
    group->load(session.image, controls);
    press.change(controls);
    // A fatal assertion inside a helper returns only from that helper, so the test has to stop
    // itself before registering half-changed controls.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WriteRows(group->rows(), controls, session.image, session.link));

    // Compares order and count as well as text, so an extra, missing or swapped line fails.
    EXPECT_EQ(line.server->Transcript(), press.lines);
    press.check({*group, controls, session, press.lines});
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, SettingsWireTest, testing::ValuesIn(Cases()),
                         [](const auto& info) {
                           std::string name =
                               std::string(info.param.form) + "_V" + info.param.version;
                           // Parameter names may hold only letters, digits and underscores, so
                           // "CommDat_V1.10" becomes "CommDat_V110". A version without a dot would
                           // make erase throw, and each pair of form and version may occur just
                           // once, since names must be unique.
                           name.erase(name.find('.'), 1);
                           return name;
                         });

// The counterpart of the lookup in GroupOf: a dialog added to SettingsGroups without a case in the
// table fails here.
TEST(SettingsWire, EveryDialogHasARow) {
  const std::vector<WireCase> cases = Cases();
  for (const SettingsGroup& group : SettingsGroups()) {
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const WireCase& c) {
      return c.form == group.form.formName;
    })) << group.form.formName;
  }
}

TEST(DataPortWire, AnM3CommandTheAdapterRefusesLeavesM1SentAndM3StoredOnly) {
  sim::SimConfig config;
  config.faults.push_back({"AT$M3=*", sim::Fault::Action::Error});
  SimLine line;
  ASSERT_TRUE(ConnectAndRead(line, config));
  Session& session = line.session;
  // Both start at 0, so a 1 found later can only come from this write.
  ASSERT_EQ(session.image.Int("$M3"), 0);
  ASSERT_EQ(session.image.Int("$M1"), 0);

  MemoryControls controls(DataPortLayout());
  LoadDataPortSettings(session.image, controls);
  controls.Select("Option4", 2);
  // Would be sent as $M2 after $M3. Its staying 0 further down shows that the write stopped at the
  // refused command.
  controls.Select("Option2", 1);
  EXPECT_FALSE(WriteDataPortSettings(controls, session.image, session.link));

  const std::vector<std::string> transcript = line.server->Transcript();
  // Three lines precede the pair, and nothing follows the refused one.
  ASSERT_EQ(transcript.size(), 5u);
  EXPECT_EQ(transcript[3], "AT$M1=1");
  EXPECT_EQ(transcript[4], "AT$M3=1");
  EXPECT_EQ(session.image.Int("$M1"), 1);
  // The image takes the new value even though the command is refused, so from here on it differs
  // from the adapter, which still holds 0.
  EXPECT_EQ(session.image.Int("$M3"), 1);
  EXPECT_EQ(session.image.Int("$M2"), 0);
  std::optional<std::string> m1, m3, m2;
  // Asks the adapter directly, because the session's image cannot tell which values really
  // arrived.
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
