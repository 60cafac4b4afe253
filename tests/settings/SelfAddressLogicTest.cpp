// The self address dialog without a window: Load per firmware, the clear
// buttons and the commands of its writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/MemoryControls.h"
#include "settings/SelfAddressSettings.h"
#include "support/RecordingSender.h"

namespace k58 {
namespace {

// Follows the self addresses from a stored image into the dialog's controls and back out as
// adapter commands, with MemoryControls standing for the window and RecordingSender for the link.
// Each test starts from StoredImage and has LoadSelfAddresses fill the controls before it clears,
// edits or writes them. The writer takes its texts from the controls and puts them into the image
// as it sends, so tests look at both the recorded lines and the image afterwards. The two lists
// hold each port's ten field keys in the order the writer sends them.
constexpr const char* kTel1Fields[] = {"Text1",    "Text2(0)", "Text2(1)", "Text2(2)", "Text2(3)",
                                       "Text2(4)", "Text2(5)", "Text2(6)", "Text2(7)", "Text3"};
constexpr const char* kTel2Fields[] = {"Text4",    "Text5(0)", "Text5(1)", "Text5(2)", "Text5(3)",
                                       "Text5(4)", "Text5(5)", "Text5(6)", "Text5(7)", "Text6"};

// Leaves no self address entry empty, so a field found empty later was emptied by the code under
// test. The last digit of a numbered entry is its index: "#ZA7" holds "0311110007", which shows up
// a shifted mapping.
SettingsImage StoredImage(float rom = 1.6f) {
  SettingsImage image;
  image.RomVersion = rom;
  image.Text("$A20") = "0311112222";
  image.Text("$B20") = "06-3333-4444";  // as the adapter may answer it
  for (int i = 0; i < 8; ++i) {
    image.Text("#ZA" + std::to_string(i)) = "031111000" + std::to_string(i);
    image.Text("#ZB" + std::to_string(i)) = "062222000" + std::to_string(i);
  }
  image.Text("#ZA") = "11";
  image.Text("#ZB") = "22";
  return image;
}

TEST(SelfAddressLoad, FillsBothPortsAndGreysTheNoteBelowFirmware15) {
  struct Case {
    float rom;
    bool noteGreyed;
  };
  // 1.5 is the boundary and already counts as new enough, so the note is greyed for 1.4 alone.
  for (const Case c : {Case{1.4f, true}, Case{1.5f, false}, Case{1.6f, false}}) {
    SCOPED_TRACE(c.rom);
    MemoryControls controls(SelfAddressLayout());
    // Taken before Load, to show that greying changes neither the note's wording nor its
    // visibility.
    const std::string note = controls.Text("Label8");
    LoadSelfAddresses(StoredImage(c.rom), controls);
    EXPECT_EQ(controls.Greyed("Label8"), c.noteGreyed);
    EXPECT_TRUE(controls.Visible("Label8"));
    EXPECT_EQ(controls.Text("Label8"), note);
    EXPECT_EQ(controls.Text("Text1"), "0311112222");
    EXPECT_EQ(controls.Text("Text2(7)"), "0311110007");
    EXPECT_EQ(controls.Text("Text3"), "11");
    // Load drops the hyphens of "06-3333-4444", leaving digits.
    EXPECT_EQ(controls.Text("Text4"), "0633334444");
    EXPECT_EQ(controls.Text("Text5(0)"), "0622220000");
    EXPECT_EQ(controls.Text("Text6"), "22");
  }
}

TEST(SelfAddressClear, EachButtonEmptiesItsPortsTenFieldsOnly) {
  struct Case {
    const char* button;
    bool tel1Empty, tel2Empty;
  };
  for (const Case c : {Case{"Command4", true, false}, Case{"Command5", false, true},
                       Case{"Command1", true, true}}) {
    SCOPED_TRACE(c.button);
    MemoryControls controls(SelfAddressLayout());
    LoadSelfAddresses(StoredImage(), controls);
    ClearSelfAddresses(c.button, controls);
    // Comparing with the flag checks both directions: a cleared port is empty and the other one
    // still has its texts.
    for (const char* field : kTel1Fields) EXPECT_EQ(controls.Text(field).empty(), c.tel1Empty);
    for (const char* field : kTel2Fields) EXPECT_EQ(controls.Text(field).empty(), c.tel2Empty);
  }
}

TEST(SelfAddressWriter, SendsTwentyFieldsInOrderEmptyOnesWithHashAfterTheRegister) {
  MemoryControls controls(SelfAddressLayout());
  SettingsImage image = StoredImage();
  LoadSelfAddresses(image, controls);
  controls.SetText("Text1", "12345678");
  for (int i = 0; i < 8; ++i) controls.SetText(ControlKey("Text2", i), "");
  controls.SetText("Text4", "");
  controls.SetText("Text6", "90");
  RecordingSender link;

  ASSERT_TRUE(WriteSelfAddresses(controls, image, link));

  // A sub-address without any self address is sent as it stands.
  const std::vector<std::string> expected = {
      "AT$A20=12345678",   "AT#ZA0#",           "AT#ZA1#",           "AT#ZA2#",
      "AT#ZA3#",           "AT#ZA4#",           "AT#ZA5#",           "AT#ZA6#",
      "AT#ZA7#",           "AT#ZA=11",          "AT$B20#",           "AT#ZB0=0622220000",
      "AT#ZB1=0622220001", "AT#ZB2=0622220002", "AT#ZB3=0622220003", "AT#ZB4=0622220004",
      "AT#ZB5=0622220005", "AT#ZB6=0622220006", "AT#ZB7=0622220007", "AT#ZB=90"};
  EXPECT_EQ(link.lines, expected);
  EXPECT_EQ(image.Text("$A20"), "12345678");
  EXPECT_EQ(image.Text("#ZA3"), "");
  EXPECT_EQ(image.Text("$B20"), "");
  EXPECT_EQ(image.Text("#ZB"), "90");
}

TEST(SelfAddressWriter, StopsAtOrder14WhichIsStoredAndLaterFieldsNot) {
  MemoryControls controls(SelfAddressLayout());
  // The writer changes the image it is given, so the reference has to be a separate copy.
  const SettingsImage before = StoredImage();
  SettingsImage image = before;
  LoadSelfAddresses(image, controls);
  ClearSelfAddresses("Command1", controls);
  RecordingSender link;
  link.failOn = "AT#ZB2#";

  EXPECT_FALSE(WriteSelfAddresses(controls, image, link));

  // Ten TEL1 commands, then "$B20", "#ZB0", "#ZB1" and the failing "#ZB2" make 14.
  ASSERT_EQ(link.lines.size(), 14u);
  // "#ZB2" is empty although its command failed, because an entry is stored before its command
  // goes out.
  for (const char* reg : {"$A20", "#ZA0", "#ZA7", "#ZA", "$B20", "#ZB0", "#ZB1", "#ZB2"})
    EXPECT_EQ(image.Text(reg), "") << reg;
  for (const char* reg : {"#ZB3", "#ZB7", "#ZB"}) EXPECT_EQ(image.Text(reg), before.Text(reg));
}

}  // namespace
}  // namespace k58
