// The speed dial dialog without a window: Load, the clear buttons, the check
// before registering and the commands of its writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/MemoryControls.h"
#include "settings/SpeedDialSettings.h"
#include "support/RecordingSender.h"

namespace k58 {
namespace {

// Every entry filled: TEL1 entry i "0311110i" with sub-address "1i", TEL2
// entry i "0622220i" without one; a few as the adapter may answer them.
SettingsImage StoredImage() {
  SettingsImage image;
  for (int i = 0; i < 10; ++i) {
    // The register is the port's prefix followed by the index, so TEL1 entry 3 is "&Z13" and holds
    // "03111103" with "13".
    image.Address("&Z1" + std::to_string(i)) = {"0311110" + std::to_string(i),
                                                "1" + std::to_string(i)};
    image.Address("&Z2" + std::to_string(i)) = {"0622220" + std::to_string(i), ""};
  }
  // Replaces what the loop put there with the same digits plus separators, so Load has to arrive
  // at "03111104" and "14" again.
  image.Address("&Z14") = {"03-1111-04", "1 4"};
  return image;
}

// Collects a control array's ten texts in index order; ControlKey("Text1", 3) gives the key
// "Text1(3)".
std::vector<std::string> Fields(const ControlReader& controls, const char* name) {
  std::vector<std::string> texts;
  for (int i = 0; i < 10; ++i) texts.push_back(controls.Text(ControlKey(name, i)));
  return texts;
}

// Text1 and Text2 hold TEL1's addresses and sub-addresses, Text3 and Text4 those of TEL2, with the
// entry's index in brackets.
TEST(SpeedDialLoad, FillsEachPortsEntriesWithDigitsOnly) {
  MemoryControls controls(SpeedDialLayout());
  LoadSpeedDials(StoredImage(), controls);
  EXPECT_EQ(controls.Text("Text1(0)"), "03111100");
  EXPECT_EQ(controls.Text("Text2(9)"), "19");
  EXPECT_EQ(controls.Text("Text1(4)"), "03111104");
  EXPECT_EQ(controls.Text("Text2(4)"), "14");
  EXPECT_EQ(controls.Text("Text3(7)"), "06222207");
  EXPECT_EQ(controls.Text("Text4(7)"), "");
}

TEST(SpeedDialClear, EachButtonEmptiesItsPortsFieldsOnly) {
  struct Case {
    int button;
    bool tel1Empty, tel2Empty;
  };
  // The button is given by its index: 1 clears TEL1, 2 clears TEL2 and 0 clears both.
  for (const Case c : {Case{1, true, false}, Case{2, false, true}, Case{0, true, true}}) {
    SCOPED_TRACE(c.button);
    MemoryControls controls(SpeedDialLayout());
    LoadSpeedDials(StoredImage(), controls);
    ClearSpeedDials(c.button, controls);
    for (const char* name : {"Text1", "Text2"}) {
      for (const std::string& text : Fields(controls, name))
        EXPECT_EQ(text.empty(), c.tel1Empty) << name;
    }
    // Text4 is left out because the stored TEL2 entries have no sub-address, so it would be empty
    // whether cleared or not.
    for (const std::string& text : Fields(controls, "Text3")) EXPECT_EQ(text.empty(), c.tel2Empty);
  }
}

TEST(SpeedDialCheck, ReportsTheFirstSubAddressWithoutAddressTel1First) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> typed;
    std::optional<std::string> focus;
  };
  // The order of typing doesn't matter. TEL1 entry 7 is reported before TEL2 entry 5, and within
  // TEL1 entry 2 before entry 9.
  const Case cases[] = {
      {{}, std::nullopt},
      {{{"Text3(5)", ""}, {"Text4(5)", "34"}}, "Text3(5)"},
      {{{"Text3(5)", ""}, {"Text4(5)", "34"}, {"Text1(7)", ""}, {"Text2(7)", "1"}}, "Text1(7)"},
      {{{"Text1(9)", ""}, {"Text2(9)", "5"}, {"Text1(2)", ""}, {"Text2(2)", "6"}}, "Text1(2)"},
      // An address without sub-address, and an empty entry, are fine.
      {{{"Text1(1)", "123"}, {"Text2(1)", ""}, {"Text3(0)", ""}, {"Text4(0)", ""}}, std::nullopt},
  };
  for (const Case& c : cases) {
    MemoryControls controls(SpeedDialLayout());
    LoadSpeedDials(StoredImage(), controls);
    // The texts go over a loaded dialog whose entries all have an address, so only the entries
    // named in a case can be reported.
    for (const auto& [field, text] : c.typed) controls.SetText(field, text);
    EXPECT_EQ(FirstSpeedDialWithoutAddress(controls), c.focus);
  }
}

TEST(SpeedDialWriter, SendsEveryEntryWithAndWithoutSubAddressOrCleared) {
  MemoryControls controls(SpeedDialLayout());
  SettingsImage image = StoredImage();
  LoadSpeedDials(image, controls);
  // Has to come before the edits below, since it would also wipe the number typed into Text3(4).
  ClearSpeedDials(2, controls);
  controls.SetText("Text1(3)", "12345678");
  controls.SetText("Text2(3)", "90");
  controls.SetText("Text3(4)", "12345678");
  RecordingSender link;

  ASSERT_TRUE(WriteSpeedDials(controls, image, link));

  ASSERT_EQ(link.lines.size(), 20u);
  EXPECT_EQ(link.lines[0], "AT&Z10=03111100/10");
  EXPECT_EQ(link.lines[3], "AT&Z13=12345678/90");
  EXPECT_EQ(link.lines[4], "AT&Z14=03111104/14");
  EXPECT_EQ(link.lines[10], "AT&Z20=#");
  EXPECT_EQ(link.lines[14], "AT&Z24=12345678");
  EXPECT_EQ(link.lines[19], "AT&Z29=#");
  EXPECT_EQ(image.Address("&Z13"), (AddressValue{"12345678", "90"}));
  EXPECT_EQ(image.Address("&Z24"), (AddressValue{"12345678", ""}));
  EXPECT_EQ(image.Address("&Z29"), AddressValue{});
}

TEST(SpeedDialWriter, StopsAtTheRejectedEntryWhichIsStoredAndLaterOnesNot) {
  MemoryControls controls(SpeedDialLayout());
  const SettingsImage before = StoredImage();
  SettingsImage image = before;
  LoadSpeedDials(image, controls);
  ClearSpeedDials(0, controls);
  RecordingSender link;
  link.failOn = "AT&Z25=#";

  EXPECT_FALSE(WriteSpeedDials(controls, image, link));

  // Ten TEL1 entries and TEL2 entries 0 to 5 were sent, the rejected one being the last.
  ASSERT_EQ(link.lines.size(), 16u);
  EXPECT_EQ(link.lines.back(), "AT&Z25=#");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(image.Address("&Z1" + std::to_string(i)), AddressValue{});
  // Runs up to and including 5: the rejected entry has already been emptied in the image, while 6
  // to 9 keep their stored addresses.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(image.Address("&Z2" + std::to_string(i)), AddressValue{});
  for (int i = 6; i < 10; ++i) {
    const std::string reg = "&Z2" + std::to_string(i);
    EXPECT_EQ(image.Address(reg), before.Address(reg)) << reg;
  }
}

}  // namespace
}  // namespace k58
