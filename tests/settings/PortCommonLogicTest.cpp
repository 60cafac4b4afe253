// The port common settings dialog without a window: Load and the hints per
// firmware, the writer's rows, its failure and values no control can show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/MemoryControls.h"
#include "settings/PortCommonSettings.h"
#include "support/RecordingSender.h"

namespace k58 {
namespace {

// Neighbouring registers mostly get different values, so a control wired to the wrong one shows
// up. Option3, Option4 and Option5 show C1, C2 and C0 in that order, although the commands go out
// as C0, C1, C2.
SettingsImage StoredImage(float rom) {
  SettingsImage image;
  image.RomVersion = rom;
  image.Int("C1") = 2;
  image.Int("C2") = 0;
  image.Int("C0") = 1;
  image.Int("$A6") = 0;
  image.Int("$B6") = 1;
  image.Int("$N6") = 0;
  image.Int("$A5") = 1;
  image.Int("$B5") = 0;
  image.Int("$N5") = 1;
  image.Int("$E0") = 1;
  image.Int("$A22") = 5;
  image.Int("$B22") = 2;
  image.Int("$N22") = 7;
  image.Int("$A21") = 3;
  image.Int("$B21") = 1;
  image.Int("$N21") = 2;
  image.Text("$E1") = "0312345678";
  image.Text("$E2") = "03-9876";  // as the adapter answered, with a hyphen
  image.Text("$E3") = "0451234567";
  return image;
}

struct HintCheck {
  const char* over;   // the control under the pointer, "" for the background
  const char* shown;  // the hint box visible afterwards, "" for none
};

// One firmware version with what the dialog must show for the same stored values. An empty option6
// or option7 means that no button of that group is selected.
struct LoadCase {
  const char* name;
  float rom;
  std::vector<std::string> greyed;
  std::vector<std::string> usable;
  std::optional<int> option6, option7;
  std::string text1[3];
  bool check5Tel1;  // bit 2 of $A22
  // Played in order on the same controls, so each check also proves that the box from the previous
  // step has gone.
  std::vector<HintCheck> hints;
};

// The four versions step through the dialog's stages: no i-number area at 1.1, two i-number rows
// at 1.3, the third row at 1.4 and the longer hint Text4 at 1.5. The key lists are samples of each
// area, not complete inventories.
std::vector<LoadCase> LoadCases() {
  const std::vector<std::string> iNumberControls = {
      "Frame16",   "Option6(0)", "Label1", "Label3",  "Text1(0)",   "Text1(1)",
      "Check3(0)", "Check4(2)",  "Label8", "Frame14", "Option7(0)", "Option9(1)"};
  const std::vector<std::string> thirdRow = {"Label9",     "Text1(2)",   "Check5(0)", "Check5(2)",
                                             "Option7(2)", "Option8(2)", "Option9(2)"};
  std::vector<std::string> all = iNumberControls;
  all.insert(all.end(), thirdRow.begin(), thirdRow.end());
  // Adds a few controls from outside the i-number area, which must stay usable when the third row
  // is greyed.
  std::vector<std::string> allButThirdRow = iNumberControls;
  allButThirdRow.insert(allButThirdRow.end(), {"Frame2", "Option3(2)", "Check1(0)"});
  return {
      {"V110",
       1.1f,
       all,
       {"Frame2", "Option5(2)", "Check2(2)", "Command1", "Command2"},
       std::nullopt,
       std::nullopt,
       {"", "", ""},
       false,
       {{"Option3(1)", ""}, {"Frame4", ""}, {"Check3(0)", ""}, {"Text1(2)", ""}, {"Frame16", ""}}},
      // Load selects $A21 = 3 after greying the third row: it shows greyed and
      // is sent back unchanged.
      {"V130",
       1.3f,
       thirdRow,
       allButThirdRow,
       1,
       2,
       {"0312345678", "039876", ""},
       false,
       {{"Option3(1)", "Text2"},
        {"Check5(1)", "Text3"},
        {"Label9", "Text3"},
        {"Check1(0)", ""},
        {"Frame6", "Text2"},
        {"Frame16", "Text3"},
        {"Text2", ""},
        {"", ""},
        {"Option9(1)", "Text3"},
        {"Command2", ""}}},
      {"V140",
       1.4f,
       {},
       all,
       1,
       2,
       {"0312345678", "039876", "0451234567"},
       true,
       {{"Text1(2)", "Text3"}, {"Check2(1)", ""}, {"Option5(0)", "Text2"}}},
      {"V150",
       1.5f,
       {},
       all,
       1,
       2,
       {"0312345678", "039876", "0451234567"},
       true,
       {{"Option9(2)", "Text4"}, {"Frame7", ""}, {"Label7", "Text4"}, {"Option4(1)", "Text2"}}},
  };
}

// Joins the names of all visible hint boxes with "+". Two boxes showing at once would give
// "Text2+Text3" and fail against a single expected name.
std::string Shown(const MemoryControls& controls) {
  std::string shown;
  for (const char* hint : {"Text2", "Text3", "Text4"}) {
    if (controls.Visible(hint)) shown += (shown.empty() ? "" : "+") + std::string(hint);
  }
  return shown;
}

class PortCommonLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(PortCommonLoadTest, ShowsWhatTheFirmwareHasAndTheHintsOfEachArea) {
  const LoadCase& c = GetParam();
  MemoryControls controls(PortCommonLayout());
  LoadPortCommonSettings(StoredImage(c.rom), controls);

  for (const std::string& key : c.greyed) EXPECT_TRUE(controls.Greyed(key)) << key;
  for (const std::string& key : c.usable) EXPECT_FALSE(controls.Greyed(key)) << key;
  EXPECT_EQ(controls.Selected("Option3"), 2);
  EXPECT_EQ(controls.Selected("Option4"), 0);
  EXPECT_EQ(controls.Selected("Option5"), 1);
  // Check1 and Check2 are inverted against their registers: $A6 = 0 shows a tick, $B6 = 1 shows
  // none.
  EXPECT_TRUE(controls.Checked("Check1(0)"));
  EXPECT_FALSE(controls.Checked("Check1(1)"));
  EXPECT_FALSE(controls.Checked("Check2(0)"));
  EXPECT_TRUE(controls.Checked("Check2(1)"));
  EXPECT_EQ(controls.Selected("Option6"), c.option6);
  EXPECT_EQ(controls.Selected("Option7"), c.option7);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(controls.Text(ControlKey("Text1", r)), c.text1[r]) << r;
  // Below 1.2 the i-number values in the image are not loaded, so even set bits must leave the
  // boxes clear.
  const bool iNumber = c.rom >= 1.2f;
  EXPECT_EQ(controls.Checked("Check3(0)"), iNumber);  // $A22 = 5: bits 0 and 2
  EXPECT_FALSE(controls.Checked("Check4(0)"));
  EXPECT_EQ(controls.Checked("Check4(1)"), iNumber);  // $B22 = 2
  EXPECT_EQ(controls.Checked("Check5(0)"), c.check5Tel1);
  // "使用しない" greys nothing.
  EXPECT_EQ(controls.Greyed("Text1(0)"), !iNumber);

  EXPECT_EQ(Shown(controls), "") << "hints start hidden";
  for (const HintCheck& h : c.hints) {
    // The third argument says whether the dialog is active. With false the call leaves the hints
    // as they are.
    PortCommonPointerMoved(h.over, c.rom, true, controls);
    EXPECT_EQ(Shown(controls), h.shown) << "over " << h.over;
  }
}

INSTANTIATE_TEST_SUITE_P(Firmware, PortCommonLoadTest, testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PortCommon, HintBoxesHoldTheirParagraphsJoinedByCrLf) {
  MemoryControls controls(PortCommonLayout());
  LoadPortCommonSettings(StoredImage(1.5f), controls);
  const std::string text2 = controls.Text("Text2");
  EXPECT_EQ(text2.substr(0, text2.find("\r\n")), "◆ 発信者番号通知を「通知しない」、「通");
  EXPECT_EQ(text2.substr(text2.rfind("\r\n") + 2), "話番号を入力してください｡");
  // Counts separators and adds one, stepping two characters past each CR LF found. A trailing line
  // break would therefore count as one more line.
  auto lines = [](const std::string& text) {
    std::size_t n = 1;
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++n;
    return n;
  };
  EXPECT_EQ(lines(text2), 4u);
  EXPECT_EQ(lines(controls.Text("Text3")), 8u);
  EXPECT_EQ(lines(controls.Text("Text4")), 11u);
  // Text4 begins with the whole of Text3 and goes on for three more lines, 11 against 8, so an
  // edit to Text3 must be carried into Text4.
  EXPECT_EQ(controls.Text("Text4").substr(0, controls.Text("Text3").size()),
            controls.Text("Text3"));
  // The paragraph's leading space must survive directly after a line break. If neither text were
  // found, npos and npos + 2 would differ, so the check cannot pass by accident.
  EXPECT_EQ(controls.Text("Text3").find(" ｉ・ナンバー着信設定、発信ポート番号指"),
            controls.Text("Text3").find("\r\n ｉ") + 2);
  EXPECT_NE(controls.Text("Text4").back(), '\n');
}

TEST(PortCommon, PointerMovementChangesNothingWhileTheDialogIsNotActive) {
  MemoryControls controls(PortCommonLayout());
  LoadPortCommonSettings(StoredImage(1.5f), controls);
  // Shows Text4 first, so that the inactive moves have a visible box they could wrongly hide or
  // replace.
  PortCommonPointerMoved("Frame16", 1.5f, true, controls);
  PortCommonPointerMoved("Check1(0)", 1.5f, false, controls);
  EXPECT_EQ(Shown(controls), "Text4");
  PortCommonPointerMoved("Frame2", 1.5f, false, controls);
  EXPECT_EQ(Shown(controls), "Text4");
}

TEST(PortCommon, RegisteringSendsEveryChoiceInTheRowOrder) {
  MemoryControls controls(PortCommonLayout());
  SettingsImage image = StoredImage(1.4f);
  LoadPortCommonSettings(image, controls);
  controls.Select("Option3", 2);
  // The three boxes for TEL2 form $B22 as bits 0, 1 and 2. It starts at 2; setting Check3 adds 1,
  // clearing Check4 takes away 2 and setting Check5 adds 4, which gives 5.
  controls.SetChecked("Check3(1)", true);
  controls.SetChecked("Check4(1)", false);
  controls.SetChecked("Check5(1)", true);
  // Registers $A21, $B21 and $N21 count from 1 and the buttons from 0, so index 2 is sent as
  // AT$N21=3.
  controls.Select("Option9", 2);
  // An emptied number is sent as "#", giving AT$E2=#, while the image stores an empty string.
  controls.SetText("Text1(1)", "");
  controls.SetChecked("Check1(2)", false);
  RecordingSender sender;

  ASSERT_TRUE(WritePortCommonSettings(controls, image, sender));

  EXPECT_EQ(sender.lines,
            (std::vector<std::string>{"ATC01", "ATC12", "ATC20", "AT$A6=0", "AT$B6=1", "AT$N6=1",
                                      "AT$A5=1", "AT$B5=0", "AT$N5=1", "AT$E0=1", "AT$A22=5",
                                      "AT$B22=5", "AT$N22=7", "AT$A21=3", "AT$B21=1", "AT$N21=3",
                                      "AT$E1=0312345678", "AT$E2=#", "AT$E3=0451234567"}));
  EXPECT_EQ(image.Int("$B22"), 5);
  EXPECT_EQ(image.Text("$E2"), "");
}

TEST(PortCommon, AFailureAtTheSecondNoSubAddressCommandLeavesTheRestAsItWas) {
  MemoryControls controls(PortCommonLayout());
  SettingsImage image = StoredImage(1.5f);
  LoadPortCommonSettings(image, controls);
  controls.Select("Option3", 0);
  controls.Select("Option5", 2);
  controls.SetChecked("Check1(1)", true);
  controls.SetChecked("Check1(2)", false);
  controls.SetChecked("Check2(0)", true);
  RecordingSender sender;
  // The refused command is $B6, the fifth row. Of the changes made above, those to $N6 and $A5
  // come after it and must reach neither the sender nor the image.
  sender.failOn = "AT$B6=0";

  EXPECT_FALSE(WritePortCommonSettings(controls, image, sender));

  EXPECT_EQ(sender.lines,
            (std::vector<std::string>{"ATC02", "ATC10", "ATC20", "AT$A6=0", "AT$B6=0"}));
  EXPECT_EQ(image.Int("C1"), 0);
  EXPECT_EQ(image.Int("C0"), 2);
  EXPECT_EQ(image.Int("$B6"), 0);  // stored before its command
  EXPECT_EQ(image.Int("$N6"), 0);  // untouched: still the old value
  // Ticking Check2(0) would have stored 0 here. The old 1 shows that later rows are not even
  // stored once a command has failed.
  EXPECT_EQ(image.Int("$A5"), 1);
}

// An option group without a selection keeps the stored number, so C1 = 5 goes out as ATC15. Check
// boxes have no such unselected state: $B22 is rebuilt from them, and 13 (binary 1101) loses its
// top bit and goes out as 5.
TEST(PortCommon, ValuesNoControlCanShowAreLeftUnselectedAndSentBackUnchanged) {
  SettingsImage image = StoredImage(1.6f);
  image.Int("C1") = 5;
  image.Int("$A21") = 0;
  image.Int("$N21") = 9;
  image.Int("$E0") = 3;
  image.Int("$B22") = 13;  // above 7: the boxes show its low three bits
  MemoryControls controls(PortCommonLayout());
  LoadPortCommonSettings(image, controls);
  EXPECT_EQ(controls.Selected("Option3"), std::nullopt);
  EXPECT_EQ(controls.Selected("Option7"), std::nullopt);
  EXPECT_EQ(controls.Selected("Option9"), std::nullopt);
  EXPECT_EQ(controls.Selected("Option6"), std::nullopt);
  EXPECT_TRUE(controls.Checked("Check3(1)"));
  EXPECT_FALSE(controls.Checked("Check4(1)"));
  EXPECT_TRUE(controls.Checked("Check5(1)"));
  RecordingSender sender;
  ASSERT_TRUE(WritePortCommonSettings(controls, image, sender));
  // The indexes rely on the full row order of firmware 1.4 and later: 0 to 2 are the C commands, 3
  // to 8 the $x6 and $x5 rows, 9 is $E0, 10 to 12 the $x22 rows and 13 to 15 the $x21 rows.
  EXPECT_EQ(sender.lines[1], "ATC15");
  EXPECT_EQ(sender.lines[9], "AT$E0=3");
  EXPECT_EQ(sender.lines[11], "AT$B22=5");
  EXPECT_EQ(sender.lines[13], "AT$A21=0");
  EXPECT_EQ(sender.lines[15], "AT$N21=9");
}

TEST(PortCommon, EveryCaptionlessInputIsNamedByWhatASightedUserReads) {
  const std::span<const ControlSpec> layout = PortCommonLayout();
  auto name = [&](std::string_view key) {
    return AccessibleNameOf(*FindControl(layout, key), layout);
  };
  // The grid is indexed in two ways. For check boxes the control's name gives the i-number row and
  // the index gives the port: Check4(1) is row 2, TEL2. For option buttons it is the reverse:
  // Option9(2) is row 3, data port.
  EXPECT_EQ(name("Check4(1)"), "ｉ・ナンバー情報２ ｉ・ナンバー着信設定 TEL2");
  EXPECT_EQ(name("Option9(2)"), "ｉ・ナンバー情報３ 発信ポート番号指定 ﾃﾞｰﾀ");
  EXPECT_EQ(name("Text1(0)"), "ｉ・ナンバー情報１ ｉ・ナンバー電話番号");
  EXPECT_EQ(name("Option3(2)"), "ＱＮＴ回線申込内容に従う");
  for (const ControlSpec& spec : layout) {
    // Text fields flagged kHidden are left out. Every other input in the layout needs a non-empty
    // name, so a newly added control is covered without editing this loop.
    const bool input = spec.kind == ControlKind::CheckBox ||
                       spec.kind == ControlKind::OptionButton ||
                       (spec.kind == ControlKind::TextField && !(spec.flags & kHidden));
    if (input) {
      EXPECT_FALSE(AccessibleNameOf(spec, layout).empty()) << ControlKey(spec);
    }
  }
}

}  // namespace
}  // namespace k58
