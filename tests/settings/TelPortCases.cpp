/*
 * Supplies the openings of the TEL port dialog that tests replay, builds the settings image for
 * each and checks what the dialog shows. A test builds the image of a case, loads it into its
 * controls and hands those, wrapped in a probe, to the checker, which plays the clicks before it
 * compares. The image has to be loaded first, since the checker does not load anything itself.
 * Registers, clicks and expected selections are all written as blank-separated words, so one
 * parser reads them all. The two ports start from different values, so that a dialog reading the
 * wrong port shows wrong selections.
 */
#include "TelPortCases.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "settings/TelPortSettings.h"

namespace k58 {
namespace {

// The entries of the port under test, and the options they select.
constexpr const char* kPortEntries =
    "$A1=1 &H1=0 $A8=1 $A9=1 $A10=0 $A11=1 $A12=0 $A13=1 \\T1/2*=2 \\T1/1*=1 $A15=0 $A16=1 "
    "$A17=0 $A18=1 $A19=2 $A23=1 $A24=0 $A29=0 $A30=1";
// Covers the first fourteen entries above, which exist from firmware 1.00 on. The other five come
// with later firmware, so a case states Option13 and Option15 to Option18 itself. Option2 is
// inverted: \T1/1*=1 selects its option 0, and a case that stores 0 expects option 1.
constexpr const char* kSharedSelection =
    "Option9=1 Option6=0 Option19=1 Option3=1 Option5=0 Option8=1 Option11=0 Option14=1 "
    "Option1=2 Option2=0 Option7=0 Option10=1 Option4=0 Option12=1";
// The other port: every option different where it can be.
constexpr const char* kOtherPortEntries =
    "$A1=2 &H1=1 $A8=0 $A9=0 $A10=1 $A11=0 $A12=1 $A13=0 \\T1/2*=0 \\T1/1*=0 $A15=1 $A16=0 "
    "$A17=1 $A18=0 $A19=0 $A23=0 $A24=1 $A29=1 $A30=0";

// Splits at any run of whitespace, so the double blanks or line joins of a long list do no harm.
// An empty list gives no words, which is why a case can leave its clicks or controls empty and
// have that step skipped.
std::vector<std::string> Words(std::string_view list) {
  std::istringstream in{std::string(list)};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Registers are given in their TEL1 spelling and PortRegister turns them into the port's own, so
// "$A1=3" for port 2 lands in $B1. A "-" has no number to store and would make value() throw.
void SetEntries(SettingsImage& image, int port, std::string_view entries) {
  for (const auto& [reg, value] : ParseAssignments(entries))
    image.Int(PortRegister(reg, port)) = static_cast<std::int16_t>(value.value());
}

}  // namespace

// Keeps the order and any repeats of the list, which clicks depend on: "Option3=0 Option3=1" has
// to play as two clicks, off and then on.
std::vector<std::pair<std::string, std::optional<int>>> ParseAssignments(std::string_view list) {
  std::vector<std::pair<std::string, std::optional<int>>> pairs;
  for (const std::string& word : Words(list)) {
    // The first '=' ends the name, so names such as \T1/2* pass through whole.
    const auto eq = word.find('=');
    const std::string value = word.substr(eq + 1);
    // Only a lone "-" means none; "-1" still goes to stoi and gives the number -1, which one case
    // stores to match no option.
    pairs.emplace_back(word.substr(0, eq),
                       value == "-" ? std::nullopt : std::optional<int>(std::stoi(value)));
  }
  return pairs;
}

// The order of the steps matters, as each one overwrites what came before: shared values, then the
// changes of the case, then -1 where the firmware lacks a register.
SettingsImage TelPortCaseImage(int port, float rom, std::string_view entries) {
  SettingsImage image;
  image.RomVersion = rom;
  // Swaps the ports 1 and 2; other port numbers have no partner here.
  const int other = 3 - port;
  SetEntries(image, port, kPortEntries);
  SetEntries(image, port, entries);
  SetEntries(image, other, kOtherPortEntries);
  // Label2 is expected to show this number from 1.50 on. The other port holds a different one, so
  // a mix-up shows in the text too.
  image.Text(PortRegister("$A20", port)) = "0312345678";
  image.Text(PortRegister("$A20", other)) = "0698765432";
  for (const TelPortRow& row : kTelPortRows) {
    // A gate of zero marks a row that every firmware has. At 1.00 both ports lose the registers
    // behind Option13 and Option15 to Option18, and because this runs last, an entry set by the
    // case cannot bring one back.
    if (row.gate > 0.0f && rom < row.gate) {
      image.Int(PortRegister(row.tel1Register, 1)) = -1;
      image.Int(PortRegister(row.tel1Register, 2)) = -1;
    }
  }
  return image;
}

// The list is built on the first call and lives until the program ends, so references to it stay
// valid. Names become part of the test names, so each must be unique and made of letters, digits
// or underscores. To trace one: V150DialInClickedOffEnablesMessageGroup loads $A10=1, which
// selects Option5=1 and greys Frame21; the click Option5=0 frees Frame21 while Option17 keeps its
// 0.
const std::vector<TelPortCase>& TelPortCases() {
  // Controls named in `usable`/`greyed` stand for the groups of the rules:
  // Frame18/Option15/Option16 call-waiting display, Frame23/Option18 name
  // display, Frame13/Option5/Option14 dial-in, Frame21/Option17/Label2 message.
  static const std::vector<TelPortCase> kCases = {
      {"V100GreysEveryLaterFeature", 1, 1.00f, "", "", "Frame13 Option5 Option14",
       "Frame6 Option13 Frame18 Option15 Option16 Frame23 Option18 Frame21 Option17 Label2 "
       "Label1 Label3",
       "Option13=- Option15=- Option16=- Option17=- Option18=-", ""},
      {"V100CallerIdClickKeepsDisplayGroupsGreyed", 1, 1.00f, "$A9=0", "Option3=1", "Frame13",
       "Frame18 Option15 Option16 Frame23 Option18", "Option3=1 Option15=- Option16=- Option18=-",
       ""},
      {"V110OffersOutgoingRestriction", 1, 1.10f, "", "", "Frame6 Option13 Frame13 Option5",
       "Frame18 Option15 Frame23 Option18 Frame21 Option17 Label1 Label3",
       "Option13=2 Option15=- Option16=- Option17=- Option18=-", ""},
      {"V130OffersCallWaitingDisplayWhileCallerIdOn", 1, 1.30f, "", "",
       "Frame6 Frame18 Option15 Option16 Label3 Frame13 Option5 Option14",
       "Frame23 Option18 Frame21 Option17 Label2 Label1",
       "Option13=2 Option15=1 Option16=0 Option17=- Option18=-", ""},
      {"V130CallerIdOffGreysCallWaitingDisplayKeepingItsChoice", 1, 1.30f, "$A9=0", "", "Label3",
       "Frame18 Option15 Option16 Frame23 Option18", "Option3=0 Option15=1 Option16=0 Option18=-",
       ""},
      {"V130CallerIdClicksToggleCallWaitingDisplayOnly", 1, 1.30f, "", "Option3=0 Option3=1",
       "Frame18 Option15 Option16", "Frame23 Option18",
       "Option3=1 Option15=1 Option16=0 Option18=-", ""},
      {"V130DialInUsableWhateverItsSelection", 1, 1.30f, "$A10=1", "Option5=0 Option5=1",
       "Frame13 Option5 Option14", "Frame21 Option17 Label2", "Option5=1 Option17=-", ""},
      {"V150ShowsMessageWaitingNumber", 1, 1.50f, "", "",
       "Frame21 Option17 Label2 Label1 Frame13 Option5 Option14 Frame18", "Frame23 Option18",
       "Option17=0 Option18=-", "0312345678"},
      {"V150DialInOnGreysMessageGroup", 1, 1.50f, "$A10=1", "", "Frame13 Option5 Option14",
       "Frame21 Option17 Label2", "Option5=1 Option17=0", "0312345678"},
      {"V150DialInClickedOffEnablesMessageGroup", 1, 1.50f, "$A10=1", "Option5=0",
       "Frame13 Option5 Frame21 Option17 Label2", "", "Option5=0 Option17=0", "0312345678"},
      {"V150DialInClickedOnGreysMessageGroup", 1, 1.50f, "", "Option5=1", "Frame13 Option5",
       "Frame21 Option17 Label2", "Option5=1 Option17=0", "0312345678"},
      {"V150DialInOnWithMessageUnknownLeavesBothUsable", 1, 1.50f, "$A10=1 $A29=5", "",
       "Frame13 Option5 Option14 Frame21", "", "Option5=1 Option17=-", "0312345678"},
      {"V150MessageClickedOnGreysWholeDialInGroup", 1, 1.50f, "", "Option17=1",
       "Frame21 Option17 Label2", "Frame13 Option5 Option14", "Option5=0 Option17=1", "0312345678"},
      {"V150BothNotificationsOnGreysDialInKeepingItsChoice", 1, 1.50f, "$A10=1 $A29=1", "",
       "Frame21 Option17", "Frame13 Option5 Option14", "Option5=1 Option17=1", "0312345678"},
      {"V160OffersEverything", 1, 1.60f, "", "",
       "Frame6 Option13 Frame18 Option15 Option16 Frame23 Option18 Frame21 Option17 Label2 "
       "Label1 Label3 Frame13 Option5 Option14",
       "", "Option13=2 Option15=1 Option16=0 Option17=0 Option18=1", "0312345678"},
      {"V160CallerIdOffGreysBothDisplayGroupsKeepingChoices", 1, 1.60f, "$A9=0", "",
       "Frame6 Frame21", "Frame18 Option15 Option16 Frame23 Option18",
       "Option3=0 Option15=1 Option16=0 Option18=1", "0312345678"},
      {"V160CallerIdClicksToggleBothDisplayGroups", 1, 1.60f, "", "Option3=0", "Frame6",
       "Frame18 Option15 Option16 Frame23 Option18", "Option3=0 Option15=1 Option16=0 Option18=1",
       "0312345678"},
      {"V160CallerIdClickedBackOn", 1, 1.60f, "$A9=0", "Option3=1",
       "Frame18 Option15 Option16 Frame23 Option18", "",
       "Option3=1 Option15=1 Option16=0 Option18=1", "0312345678"},
      {"V160CallerIdNeitherOptionGreysDisplayGroups", 1, 1.60f, "$A9=2", "", "Frame6",
       "Frame18 Option15 Frame23 Option18", "Option3=- Option15=1 Option18=1", "0312345678"},
      {"V160EntriesMatchingNoOptionSelectNone", 1, 1.60f,
       "$A1=3 &H1=2 \\T1/2*=-1 \\T1/1*=2 $A19=3 $A30=7", "", "Frame6 Frame23", "",
       "Option9=- Option6=- Option1=- Option2=- Option13=- Option18=-", "0312345678"},
      {"V160RejectionZeroShowsReject", 1, 1.60f, "\\T1/1*=0", "", "", "", "Option2=1",
       "0312345678"},
      {"V160Tel2ShowsTel2Entries", 2, 1.60f, "$A19=1", "", "Frame6 Frame23", "",
       "Option13=1 Option15=1 Option16=0 Option17=0 Option18=1", "0312345678"},
      {"V100Tel2GreysLikeTel1", 2, 1.00f, "", "", "Frame13",
       "Frame6 Frame18 Frame23 Frame21 Label1 Label3",
       "Option13=- Option15=- Option16=- Option17=- Option18=-", ""},
  };
  return kCases;
}

void PlayAndCheck(const TelPortCase& c, TelPortProbe& probe) {
  SCOPED_TRACE(c.name);
  // Every click needs a number, since the index is dereferenced without a test for "-".
  for (const auto& [group, index] : ParseAssignments(c.clicks)) probe.Click(group, *index);

  // The selections of the case go in after the shared ones and replace them by group, so
  // "Option3=0" overrides the shared Option3=1 and each group is checked once.
  std::map<std::string, std::optional<int>> expected;
  for (const auto& [group, index] : ParseAssignments(kSharedSelection)) expected[group] = index;
  for (const auto& [group, index] : ParseAssignments(c.selected)) expected[group] = index;
  for (const auto& [group, index] : expected) EXPECT_EQ(probe.Selected(group), index) << group;

  // A control that is in neither list is not checked, so a case names just those its rule is
  // about.
  for (const std::string& control : Words(c.usable))
    EXPECT_FALSE(probe.Greyed(control)) << control << " greyed";
  for (const std::string& control : Words(c.greyed))
    EXPECT_TRUE(probe.Greyed(control)) << control << " usable";
  EXPECT_EQ(probe.Label2Text(), c.label2);
}

}  // namespace k58
