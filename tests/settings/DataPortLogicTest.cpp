// The data port settings dialog without a window: Load per firmware, the
// value mappings both ways, the forms of the address and number commands,
// values no control can show, and a failure in the middle of the write.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/DataPortSettings.h"
#include "settings/MemoryControls.h"
#include "support/RecordingSender.h"

namespace k58 {
namespace {

// Nearly every register gets a value some control can show, and most differ from what the
// registering test selects, so a control that was not read or not written stands out. The ringing
// settings $N13 and $N14 are -1 below firmware 1.3.
SettingsImage StoredImage(float rom) {
  SettingsImage image;
  image.RomVersion = rom;
  image.Int("$N9") = 5;
  image.Int("&D") = 0;
  image.Address("#ZN") = {"0312345678", "77"};
  image.Int("$M1") = 1;
  image.Int("$M2") = 2;
  image.Int("$M3") = 1;
  image.Int("$M4") = 40;
  image.Int("$M5") = 20;
  image.Int("$M6") = 70;
  image.Int("$M7") = 30;
  image.Text("$N20") = "0451234567";
  image.Int("$N10") = 3;
  image.Int("$D12") = 0;
  // The constant has to be a float: 1.3f is slightly less than the double 1.3, so comparing with
  // the double would put firmware 1.3 itself on the wrong side.
  image.Int("$N13") = rom >= 1.3f ? 2 : -1;
  image.Int("$N14") = rom >= 1.3f ? 6 : -1;
  return image;
}

// No selection gives nullopt, which stays distinct from a selected entry whose text happens to be
// empty.
std::optional<std::string> Shown(const MemoryControls& controls, std::string_view list) {
  const std::optional<int> entry = controls.SelectedEntry(list);
  if (!entry) return std::nullopt;
  return controls.EntryText(list, *entry);
}

// The controls that depend on firmware 1.3: two frames, three options, a list and a label, all
// greyed or usable together.
const std::vector<std::string> kCtiRinging = {"Frame12", "Option5(0)", "Option5(1)", "Option5(2)",
                                              "Frame13", "Combo7",     "Label13"};

TEST(DataPort, LoadShowsEveryEntryAndTheRingingSettingsFromFirmware13) {
  // One firmware just below the limit and the limit itself, so a comparison that left out 1.3
  // would be noticed.
  for (float rom : {1.2f, 1.3f}) {
    SCOPED_TRACE(rom);
    const bool ringing = rom >= 1.3f;
    MemoryControls controls(DataPortLayout());
    LoadDataPortSettings(StoredImage(rom), controls);

    EXPECT_EQ(Shown(controls, "Combo6"), "5");
    EXPECT_EQ(controls.Selected("Option3"), 0);
    EXPECT_EQ(controls.Text("Text4"), "0312345678");
    EXPECT_EQ(controls.Text("Text2"), "77");
    EXPECT_EQ(controls.Selected("Option2"), 2);
    // One group shows two registers: $M3 is 1 and $M1 is 1, which together make option 2.
    EXPECT_EQ(controls.Selected("Option4"), 2);
    EXPECT_EQ(Shown(controls, "Combo1"), "40");
    EXPECT_EQ(Shown(controls, "Combo3"), "20");
    EXPECT_EQ(Shown(controls, "Combo2"), "70");
    EXPECT_EQ(Shown(controls, "Combo4"), "30");
    EXPECT_EQ(controls.Text("Text1"), "0451234567");
    EXPECT_EQ(Shown(controls, "Combo5"), "3");
    // Option numbers are not register values here: the stored $D12 of 0 belongs to option 3.
    EXPECT_EQ(controls.Selected("Option1"), 3);
    EXPECT_EQ(controls.Selected("Option5"), ringing ? std::optional<int>(2) : std::nullopt);
    // The list shows seconds where the register holds a code, and code 6 is "120". Below 1.3
    // nothing is selected.
    EXPECT_EQ(Shown(controls, "Combo7"),
              ringing ? std::optional<std::string>("120") : std::nullopt);
    for (const std::string& key : kCtiRinging) EXPECT_EQ(controls.Greyed(key), !ringing) << key;
    for (const char* key : {"Frame11", "Option1(3)", "Frame7", "Text2", "Combo4", "Command1"})
      EXPECT_FALSE(controls.Greyed(key)) << key;
  }
}

TEST(DataPort, RegisteringSendsThirteenCommandsBefore13AndFifteenFromIt) {
  struct Case {
    float rom;
    std::vector<std::string> lines;
  };
  // In the order sent, which is not that of the register numbers: $M1 goes before $M3, and $M2
  // comes after both. Both firmwares send these thirteen; the two ringing commands come last, so
  // the older list is simply the start of the newer one.
  const std::vector<std::string> common = {
      "AT$N9=10", "AT&D2",    "AT#ZN=0312345678", "AT$M1=0", "AT$M3=1",  "AT$M2=3", "AT$M4=60",
      "AT$M5=10", "AT$M6=90", "AT$M7=40",         "AT$N20#", "AT$N10=0", "AT$D12=1"};
  std::vector<std::string> all = common;
  all.insert(all.end(), {"AT$N13=1", "AT$N14=1"});
  for (const Case& c : {Case{1.2f, common}, Case{1.3f, all}}) {
    SCOPED_TRACE(c.rom);
    SettingsImage image = StoredImage(c.rom);
    MemoryControls controls(DataPortLayout());
    LoadDataPortSettings(image, controls);
    // For this list position and value agree, so entry 10 sends 10. In others the position stands
    // for a value: entry 5 of Combo1 sends 60, and entry 3 sends 90 from Combo2 but 40 from
    // Combo4.
    controls.SelectEntry("Combo6", 10);
    controls.Select("Option3", 2);
    // Emptying only the second part keeps the address, and the command loses its slash:
    // "AT#ZN=0312345678".
    controls.SetText("Text2", "");
    controls.Select("Option4", 1);
    controls.Select("Option2", 3);
    controls.SelectEntry("Combo1", 5);
    controls.SelectEntry("Combo3", 0);
    controls.SelectEntry("Combo2", 3);
    controls.SelectEntry("Combo4", 3);
    controls.SetText("Text1", "");
    controls.SelectEntry("Combo5", 0);
    controls.Select("Option1", 1);
    // On firmware 1.2 the group is not enabled and is left alone, as a user would have to; the
    // image then keeps its -1 for both registers.
    if (controls.Enabled("Option5")) {
      controls.Select("Option5", 1);
      controls.SelectEntry("Combo7", 0);
    }
    RecordingSender sender;

    ASSERT_TRUE(WriteDataPortSettings(controls, image, sender));

    EXPECT_EQ(sender.lines, c.lines);
    // Writing also brings the image up to date, so it agrees with what was sent.
    EXPECT_EQ(image.Int("$M1"), 0);
    EXPECT_EQ(image.Int("$M3"), 1);
    EXPECT_EQ(image.Address("#ZN"), (AddressValue{"0312345678", ""}));
    EXPECT_EQ(image.Text("$N20"), "");
    EXPECT_EQ(image.Int("$N13"), c.rom >= 1.3f ? 1 : -1);
    EXPECT_EQ(image.Int("$N14"), c.rom >= 1.3f ? 1 : -1);
  }
}

// Writes the dialog as loaded from `image` after `change`, and returns the
// command of the row for `reg`.
template <typename Change>
std::string CommandFor(SettingsImage image, std::string_view prefix, Change change) {
  // The image is a copy, so the write does not change the caller's. The first line that starts
  // with the prefix is returned, so the prefix must be long enough to be unique: "AT$N1" would
  // also match $N10, $N13 and $N14.
  MemoryControls controls(DataPortLayout());
  LoadDataPortSettings(image, controls);
  change(controls);
  RecordingSender sender;
  EXPECT_TRUE(WriteDataPortSettings(controls, image, sender));
  for (const std::string& line : sender.lines) {
    if (line.starts_with(prefix)) return line;
  }
  // A text no command can equal, so a missing line shows up clearly in the caller's comparison.
  return "(not sent)";
}

TEST(DataPort, OwnAddressAndCallingNumberTakeTheirEmptyAndPartialForms) {
  struct Case {
    const char* address;
    const char* sub;
    const char* line;
  };
  // The slash is there only when there is a second part, and it stays when the address before it
  // is empty, as in "AT#ZN=/123". With both empty the command ends in "#" and has no equals sign.
  const Case cases[] = {
      {"", "", "AT#ZN#"},
      {"0312345678", "", "AT#ZN=0312345678"},
      {"", "123", "AT#ZN=/123"},
      {"0312345678", "123", "AT#ZN=0312345678/123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = CommandFor(StoredImage(1.6f), "AT#ZN", [&](MemoryControls& controls) {
      controls.SetText("Text4", c.address);
      controls.SetText("Text2", c.sub);
    });
    EXPECT_EQ(line, c.line);
  }
  // The calling number has no second part and so just two forms, with digits or with "#".
  for (const auto& [number, line] :
       {std::pair{"", "AT$N20#"}, {"0312345678", "AT$N20=0312345678"}}) {
    EXPECT_EQ(CommandFor(StoredImage(1.6f), "AT$N20",
                         [&](MemoryControls& controls) { controls.SetText("Text1", number); }),
              line);
  }
}

TEST(DataPort, CtiOutputShowsAndWritesItsOwnValueForEachOption) {
  struct Case {
    std::int16_t value;
    int option;
  };
  // Pairs of register value and option: 9 is the first option and 0 the last, so using the
  // option's number as the value would be right only for 1 and 2.
  const Case cases[] = {{9, 0}, {1, 1}, {2, 2}, {0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SettingsImage image = StoredImage(1.6f);
    image.Int("$D12") = c.value;
    MemoryControls controls(DataPortLayout());
    LoadDataPortSettings(image, controls);
    EXPECT_EQ(controls.Selected("Option1"), c.option);

    // Stored as 9 before writing, so for the other values the command can only come from the
    // option selected and not from what was loaded.
    image.Int("$D12") = 9;
    EXPECT_EQ(CommandFor(image, "AT$D12",
                         [&](MemoryControls& controls) { controls.Select("Option1", c.option); }),
              "AT$D12=" + std::to_string(c.value));
  }
}

TEST(DataPort, ThroughputBodShowsBothEntriesAsOneChoiceAndSendsOldM1WhenTurnedOff) {
  struct Case {
    std::int16_t m3, m1;
    int option;
  };
  // Read: $M1 only counts while throughput BOD is on.
  const Case shown[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 2}};
  for (const Case& c : shown) {
    SettingsImage image = StoredImage(1.6f);
    image.Int("$M3") = c.m3;
    image.Int("$M1") = c.m1;
    MemoryControls controls(DataPortLayout());
    LoadDataPortSettings(image, controls);
    EXPECT_EQ(controls.Selected("Option4"), c.option) << c.m3 << "/" << c.m1;
  }

  // Written: each option from a stored $M1 of 1, $M1 going out before $M3.
  struct Written {
    int option;
    std::vector<std::string> lines;
    std::int16_t m3, m1;
  };
  // Turning it off with option 0 sends the old $M1 of 1 again instead of clearing it; options 1
  // and 2 set $M1 to 0 and 1 and turn $M3 on.
  const Written written[] = {
      {0, {"AT$M1=1", "AT$M3=0"}, 0, 1},
      {1, {"AT$M1=0", "AT$M3=1"}, 1, 0},
      {2, {"AT$M1=1", "AT$M3=1"}, 1, 1},
  };
  for (const Written& w : written) {
    SCOPED_TRACE(w.option);
    SettingsImage image = StoredImage(1.6f);
    MemoryControls controls(DataPortLayout());
    LoadDataPortSettings(image, controls);
    controls.Select("Option4", w.option);
    RecordingSender sender;
    ASSERT_TRUE(WriteDataPortSettings(controls, image, sender));
    // The first three lines are $N9, &D and #ZN, so the pair for $M1 and $M3 stands at positions 3
    // and 4.
    EXPECT_EQ(std::vector<std::string>(sender.lines.begin() + 3, sender.lines.begin() + 5),
              w.lines);
    EXPECT_EQ(image.Int("$M3"), w.m3);
    EXPECT_EQ(image.Int("$M1"), w.m1);
  }
}

TEST(DataPort, CtiRingingTimeShowsEachCodeAndEveryOtherValueAs180) {
  // Codes 1 to 8 have a time of their own; 0, 9 and -1 stand for any value outside that range and
  // show the last entry.
  const std::pair<std::int16_t, const char*> cases[] = {
      {1, "15"},  {2, "30"},  {3, "45"},  {4, "60"},  {5, "90"},  {6, "120"},
      {7, "150"}, {8, "180"}, {0, "180"}, {9, "180"}, {-1, "180"}};
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(code);
    SettingsImage image = StoredImage(1.3f);
    image.Int("$N14") = code;
    MemoryControls controls(DataPortLayout());
    LoadDataPortSettings(image, controls);
    EXPECT_EQ(Shown(controls, "Combo7"), text);

    const int position = *controls.FindEntry("Combo7", text);
    // A code that was shown as "180" is written as 8, the code of that entry: a stored 0 or 9 goes
    // out as 8 once the entry is selected.
    const std::int16_t written = code >= 1 && code <= 8 ? code : 8;
    EXPECT_EQ(CommandFor(image, "AT$N14",
                         [&](MemoryControls& controls) {
                           // Going to the first entry before the wanted one makes the second call
                           // a real change of selection, except for code 1, which is the first
                           // entry itself.
                           controls.SelectEntry("Combo7", 0);
                           controls.SelectEntry("Combo7", position);
                         }),
              "AT$N14=" + std::to_string(written));
  }
}

TEST(DataPort, ValuesNoControlCanShowAreLeftUnselectedAndSentBackUnchanged) {
  // Each value set here lies outside what its control offers; $M4 at 35, for one, is not in the
  // list. The rest of the image stays showable, so the two kinds are sent side by side in one
  // write.
  SettingsImage image = StoredImage(1.6f);
  image.Int("$N9") = 11;
  image.Int("&D") = 1;
  image.Int("$M2") = 4;
  image.Int("$M4") = 35;
  image.Int("$M5") = 0;
  image.Int("$M6") = 50;
  image.Int("$M7") = 50;
  image.Int("$N10") = 12;
  image.Int("$N13") = 3;
  MemoryControls controls(DataPortLayout());
  LoadDataPortSettings(image, controls);

  for (const char* list : {"Combo6", "Combo1", "Combo3", "Combo2", "Combo4", "Combo5"})
    EXPECT_EQ(controls.SelectedEntry(list), std::nullopt) << list;
  for (const char* group : {"Option3", "Option2", "Option5"})
    EXPECT_EQ(controls.Selected(group), std::nullopt) << group;

  // Nothing was touched, so a control without a selection must leave its register as stored.
  // Falling back to the first entry or to -1 would change settings the user never saw.
  RecordingSender sender;
  ASSERT_TRUE(WriteDataPortSettings(controls, image, sender));
  EXPECT_EQ(sender.lines,
            (std::vector<std::string>{"AT$N9=11", "AT&D1", "AT#ZN=0312345678/77", "AT$M1=1",
                                      "AT$M3=1", "AT$M2=4", "AT$M4=35", "AT$M5=0", "AT$M6=50",
                                      "AT$M7=50", "AT$N20=0451234567", "AT$N10=12", "AT$D12=0",
                                      "AT$N13=3", "AT$N14=6"}));
}

TEST(DataPort, CtiOutputAndThroughputBodKeepTheFirstOptionForValuesTheyCannotShow) {
  // These two groups differ from those above: an unknown $D12 of 5, or $M1 of 2 while $M3 is on,
  // selects the first option instead of none.
  SettingsImage image = StoredImage(1.6f);
  image.Int("$D12") = 5;
  image.Int("$M3") = 1;
  image.Int("$M1") = 2;
  MemoryControls controls(DataPortLayout());
  LoadDataPortSettings(image, controls);
  EXPECT_EQ(controls.Selected("Option1"), 0);
  EXPECT_EQ(controls.Selected("Option4"), 0);
}

TEST(DataPort, AFailedM3CommandLeavesM1SentAndM3StoredButNotSent) {
  SettingsImage image = StoredImage(1.6f);  // $M3 1, $M1 1: with BACP
  MemoryControls controls(DataPortLayout());
  LoadDataPortSettings(image, controls);
  // Option 1 turns the stored $M1 of 1 into 0, so the command before the refused one makes a
  // visible change. The choice for $M2 below comes later in the order and must not be reached.
  controls.Select("Option4", 1);
  controls.Select("Option2", 0);
  RecordingSender sender;
  // The sender still records the command it refuses, so "AT$M3=1" is the last line of the list;
  // the write has to stop there and report failure.
  sender.failOn = "AT$M3=1";

  EXPECT_FALSE(WriteDataPortSettings(controls, image, sender));

  EXPECT_EQ(sender.lines, (std::vector<std::string>{"AT$N9=5", "AT&D0", "AT#ZN=0312345678/77",
                                                    "AT$M1=0", "AT$M3=1"}));
  // What went out before the failure is not taken back: the image keeps the new $M1, in step with
  // the command that was sent.
  EXPECT_EQ(image.Int("$M1"), 0);
  EXPECT_EQ(image.Int("$M3"), 1);
  EXPECT_EQ(image.Int("$M2"), 2) << "a later entry keeps its value";
}

TEST(DataPort, FieldsAreNamedByTheirLabelsAndKeepOnlyDigits) {
  const std::span<const ControlSpec> layout = DataPortLayout();
  // The key must exist in the layout, since the result of the search is dereferenced without a
  // check. The name is looked up with the whole layout at hand because a text field gets it from a
  // label beside it.
  auto name = [&](std::string_view key) {
    return AccessibleNameOf(*FindControl(layout, key), layout);
  };
  EXPECT_EQ(name("Text1"), "発信電話番号");
  EXPECT_EQ(name("Text4"), "自己ｱﾄﾞﾚｽ");
  EXPECT_EQ(name("Text2"), "自己ｻﾌﾞｱﾄﾞﾚｽ");
  EXPECT_EQ(name("Option3(0)"), "常時 ＯＮ");

  SettingsImage image = StoredImage(1.6f);
  // Loading filters the stored texts down to their digits: "03-1234" shows as "031234", "1a2" as
  // "12" and "(045)123" as "045123".
  image.Address("#ZN") = {"03-1234", "1a2"};
  image.Text("$N20") = "(045)123";
  MemoryControls controls(DataPortLayout());
  LoadDataPortSettings(image, controls);
  EXPECT_EQ(controls.Text("Text4"), "031234");
  EXPECT_EQ(controls.Text("Text2"), "12");
  EXPECT_EQ(controls.Text("Text1"), "045123");
  // Typing meets the field's limit: of 25 digits 19 are kept. No 2 is left in the result, so the
  // typed digits took the place of the loaded "12".
  controls.Type("Text2", std::string(25, '1'), 0);
  EXPECT_EQ(controls.Text("Text2"), std::string(19, '1'));
}

}  // namespace
}  // namespace k58
