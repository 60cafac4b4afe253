// The TEL1/2 common settings dialog without a window: Load per firmware, the
// announcement and timer lists, the forwarding table's input check, the
// writer's rows, its empty numbers and its failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/MemoryControls.h"
#include "settings/TelCommonSettings.h"
#include "support/RecordingSender.h"

namespace k58 {
namespace {

// Takes an image through the common settings dialog and back: LoadTelCommonSettings fills the
// controls, a test may change some, and WriteTelCommonSettings turns them into commands and
// updates the image. The writer needs the image as well as the controls, because a value no option
// or timer entry can show is sent back from there. This function supplies the starting image, in
// which "$D80" is -1 below firmware 1.1. RecordingSender keeps the commands in order, and the
// tests pick them out by position, so a moved writer row shifts the positions they use.
SettingsImage StoredImage(float rom) {
  SettingsImage image;
  image.RomVersion = rom;
  image.Int("$D2") = 1;
  image.Int("$D3") = 2;
  image.Text("$D11") = " 03-1234-5678 ";  // as the adapter answered
  image.Int("$D5") = 0;
  image.Int("$D6") = 1;
  image.Int("$D7") = 1;
  image.Int("$D8") = 7;
  image.Int("$Z5") = 3;
  image.Address("$Z0") = {"0311112222", "12"};
  image.Address("$Z1") = {"0422223333", ""};
  image.Address("$Z2") = {"", ""};
  image.Text("$Y0") = "09011112222";
  image.Text("$Y1") = "";
  image.Text("$Y2") = "0663334444";
  image.Int("$D64") = 1;
  image.Int("$D73") = 2;
  image.Int("$D74") = 12;
  image.Int("$D75") = 1;
  image.Int("$D65") = 1;
  image.Int("$D80") = rom < 1.1f ? -1 : 1;
  return image;
}

// The commands for an unedited StoredImage, in the writer's order, which isn't the order of the
// register numbers: "$D8" goes before "$D7" and "$D75" before "$D74". "$D80" has to stay last,
// because the test below drops it with pop_back for firmware 1.0. The number of "$D11" stands here
// without the spaces and hyphens it is stored with.
const std::vector<std::string> kStoredLines = {
    "AT$D2=1",           "AT$D3=2",   "AT$D11=0312345678", "AT$D5=0",
    "AT$D6=1",           "AT$D8=7",   "AT$D7=1",           "AT$Z5=3",
    "AT$Y0=09011112222", "AT$Y1=#",   "AT$Y2=0663334444",  "AT$Z0=0311112222/12",
    "AT$Z1=0422223333",  "AT$Z2=#",   "AT$D64=1",          "AT$D73=2",
    "AT$D75=1",          "AT$D74=12", "AT$D65=1",          "AT$D80=1"};

TEST(TelCommon, LoadShowsEveryEntryAndTheStoredSettingsGoBackAsTheyCame) {
  for (float rom : {1.0f, 1.1f, 1.6f}) {
    SCOPED_TRACE(rom);
    const bool alarm = rom >= 1.1f;
    SettingsImage image = StoredImage(rom);
    MemoryControls controls(TelCommonLayout());
    LoadTelCommonSettings(image, controls);

    // Control numbers don't follow the registers: Option2 shows "$D3" and Option1 shows "$D2". The
    // two hold different values, 2 and 1, so a swap would be noticed.
    EXPECT_EQ(controls.Selected("Option2"), 2);
    EXPECT_EQ(controls.Selected("Option1"), 1);
    EXPECT_EQ(controls.Text("Text2"), "0312345678");
    EXPECT_EQ(controls.Selected("Option3"), 0);
    EXPECT_EQ(controls.Selected("Option4"), 1);
    EXPECT_EQ(controls.Selected("Option5"), 1);
    EXPECT_EQ(controls.SelectedEntry("Combo2"), 3);
    EXPECT_EQ(controls.Text("Text3(0)"), "0311112222");
    EXPECT_EQ(controls.Text("Text4(0)"), "12");
    EXPECT_EQ(controls.Text("Text3(1)"), "0422223333");
    EXPECT_EQ(controls.Text("Text4(1)"), "");
    EXPECT_EQ(controls.Text("Text5(0)"), "09011112222");
    EXPECT_EQ(controls.Text("Text5(2)"), "0663334444");
    // Compares the entry's text, since this list starts at 2 and an entry's position is therefore
    // not its number. Combo3 below is read the same way.
    EXPECT_EQ(controls.EntryText("Combo1", *controls.SelectedEntry("Combo1")), "7");
    EXPECT_EQ(controls.Selected("Option8"), 1);
    EXPECT_EQ(controls.Selected("Option6"), 2);
    EXPECT_EQ(controls.EntryText("Combo3", *controls.SelectedEntry("Combo3")), "12");
    EXPECT_EQ(controls.Selected("Option7"), 1);
    EXPECT_EQ(controls.Selected("Option9"), 1);
    EXPECT_EQ(controls.Greyed("Frame14"), !alarm);
    EXPECT_EQ(controls.Greyed("Option10(0)"), !alarm);
    EXPECT_EQ(controls.Greyed("Option10(1)"), !alarm);
    // Below 1.1 the stored -1 matches no option, so nothing is selected in the greyed group.
    EXPECT_EQ(controls.Selected("Option10"), alarm ? std::optional<int>(1) : std::nullopt);
    EXPECT_FALSE(controls.Greyed("Frame9"));
    EXPECT_FALSE(controls.Greyed("Combo3"));

    RecordingSender sender;
    ASSERT_TRUE(WriteTelCommonSettings(controls, image, sender));
    std::vector<std::string> expected = kStoredLines;
    // For firmware 1.0 the "$D80" row isn't sent, which leaves 19 commands.
    if (!alarm) expected.pop_back();
    EXPECT_EQ(sender.lines, expected);
    // Writing also cleans the image: the text read from the control replaces the stored one with
    // its spaces and hyphens.
    EXPECT_EQ(image.Text("$D11"), "0312345678");
  }
}

TEST(TelCommon, AnAnnouncementSettingOutsideOneToFourShowsTheFirstEntryAndWritesZero) {
  // Pairs of stored value and the list entry it leads to: 4 is the last value kept, while 5, -1
  // and 99 fall back to entry 0.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {5, 0}, {-1, 0}, {99, 0}};
  for (const auto& [stored, entry] : cases) {
    SCOPED_TRACE(stored);
    SettingsImage image = StoredImage(1.6f);
    image.Int("$Z5") = static_cast<std::int16_t>(stored);
    MemoryControls controls(TelCommonLayout());
    LoadTelCommonSettings(image, controls);
    EXPECT_EQ(controls.SelectedEntry("Combo2"), entry);
    RecordingSender sender;
    ASSERT_TRUE(WriteTelCommonSettings(controls, image, sender));
    // The entry's number is sent, not the stored one, so a stored 99 becomes 0 in the adapter and
    // in the image. The option groups and timer lists differ: they send a value they can't show
    // back unchanged.
    EXPECT_EQ(sender.lines[7], "AT$Z5=" + std::to_string(entry));
    EXPECT_EQ(image.Int("$Z5"), entry);
  }
}

TEST(TelCommon, PowerFailureRingingWritesZeroForTheBuzzerAndOneForTheRinger) {
  struct Case {
    std::optional<int> option;
    std::int16_t stored;
    const char* line;
  };
  // In the first two cases the stored value is the opposite of the chosen option, so the expected
  // line can come from the option alone.
  const Case cases[] = {
      {0, 1, "AT$D2=0"},
      {1, 0, "AT$D2=1"},
      // Nothing selected (the adapter held a value no option shows): the
      // stored value goes back.
      {std::nullopt, 0, "AT$D2=0"},
      {std::nullopt, 1, "AT$D2=1"},
  };
  for (const Case& c : cases) {
    SettingsImage image = StoredImage(1.6f);
    image.Int("$D2") = c.stored;
    MemoryControls controls(TelCommonLayout());
    LoadTelCommonSettings(image, controls);
    // Done after Load, which would otherwise select the option again from the stored value;
    // nullopt takes the selection away.
    controls.Select("Option1", c.option);
    RecordingSender sender;
    ASSERT_TRUE(WriteTelCommonSettings(controls, image, sender));
    EXPECT_EQ(sender.lines.front(), c.line);
  }
}

TEST(TelCommon, ValuesNoOptionOrTimerEntryShowsAreLeftUnselectedAndSentBackUnchanged) {
  SettingsImage image = StoredImage(1.6f);
  image.Int("$D8") = 1;    // the list offers 2 to 9
  image.Int("$D74") = 16;  // the list offers 2 to 15
  image.Int("$D3") = 3;
  image.Int("$D73") = 5;
  image.Int("$D80") = 2;
  MemoryControls controls(TelCommonLayout());
  LoadTelCommonSettings(image, controls);
  EXPECT_EQ(controls.SelectedEntry("Combo1"), std::nullopt);
  EXPECT_EQ(controls.SelectedEntry("Combo3"), std::nullopt);
  EXPECT_EQ(controls.Selected("Option2"), std::nullopt);
  EXPECT_EQ(controls.Selected("Option6"), std::nullopt);
  EXPECT_EQ(controls.Selected("Option10"), std::nullopt);

  RecordingSender sender;
  ASSERT_TRUE(WriteTelCommonSettings(controls, image, sender));
  // The positions are those in kStoredLines, where for example "$D8" is the sixth command and so
  // has index 5.
  EXPECT_EQ(sender.lines[1], "AT$D3=3");
  EXPECT_EQ(sender.lines[5], "AT$D8=1");
  EXPECT_EQ(sender.lines[15], "AT$D73=5");
  EXPECT_EQ(sender.lines[17], "AT$D74=16");
  EXPECT_EQ(sender.lines[19], "AT$D80=2");

  // Once the user picks an entry, it is the entry's number that goes.
  controls.SelectEntryByText("Combo1", "9");
  controls.SelectEntryByText("Combo3", "2");
  // Without this the second write would be appended after the first, and the positions below would
  // still show the old commands.
  sender.lines.clear();
  ASSERT_TRUE(WriteTelCommonSettings(controls, image, sender));
  EXPECT_EQ(sender.lines[5], "AT$D8=9");
  EXPECT_EQ(sender.lines[17], "AT$D74=2");
}

TEST(TelCommon, EmptyNumbersAreClearedWithAHashAfterTheEqualsSign) {
  SettingsImage image = StoredImage(1.6f);
  MemoryControls controls(TelCommonLayout());
  LoadTelCommonSettings(image, controls);
  controls.SetText("Text2", "");
  // Emptying both halves of forwarding row 0 gives a single "AT$Z0=#", with no slash.
  for (const char* field : {"Text3(0)", "Text4(0)", "Text5(0)"}) controls.SetText(field, "");
  controls.SetText("Text3(1)", "0455556666");
  controls.SetText("Text4(1)", "7");
  // Row 2 was stored empty and gets no sub-address, so its command ends after the address:
  // "AT$Z2=0123".
  controls.SetText("Text3(2)", "0123");
  RecordingSender sender;
  ASSERT_TRUE(WriteTelCommonSettings(controls, image, sender));
  EXPECT_EQ(sender.lines[2], "AT$D11=#");
  EXPECT_EQ(sender.lines[8], "AT$Y0=#");
  EXPECT_EQ(sender.lines[11], "AT$Z0=#");
  EXPECT_EQ(sender.lines[12], "AT$Z1=0455556666/7");
  EXPECT_EQ(sender.lines[13], "AT$Z2=0123");
  EXPECT_EQ(image.Text("$D11"), "");
  EXPECT_EQ(image.Address("$Z0"), (AddressValue{"", ""}));
  EXPECT_EQ(image.Address("$Z1"), (AddressValue{"0455556666", "7"}));
}

TEST(TelCommon, AFailedCommandStopsTheWriteWithItsEntryStoredAndTheRestAsItWas) {
  SettingsImage image = StoredImage(1.6f);
  MemoryControls controls(TelCommonLayout());
  LoadTelCommonSettings(image, controls);
  // The edits lie on both sides of the failing command: "$D7" is sent before "$Y1", while "$Y2"
  // and "$D64" would come after it.
  controls.Select("Option5", 0);
  controls.SetText("Text5(1)", "0120333444");
  controls.SetText("Text5(2)", "");
  controls.Select("Option8", 0);
  RecordingSender sender;
  sender.failOn = "AT$Y1=0120333444";

  EXPECT_FALSE(WriteTelCommonSettings(controls, image, sender));

  // Nine commands from "$D2" to "$Y0" went through, and the failing "$Y1" is the tenth.
  EXPECT_EQ(sender.lines.size(), 10u);
  EXPECT_EQ(sender.lines.back(), "AT$Y1=0120333444");
  EXPECT_EQ(image.Int("$D7"), 0);
  EXPECT_EQ(image.Text("$Y1"), "0120333444");  // stored before its command
  EXPECT_EQ(image.Text("$Y2"), "0663334444");  // never reached
  // Option8 was set to 0, but the write stopped before this row, so the image still has the stored
  // 1.
  EXPECT_EQ(image.Int("$D64"), 1);
}

TEST(TelCommon, TheInputCheckReportsTheFirstRowWithASubAddressButNoAddress) {
  struct Case {
    const char* name;
    std::array<std::pair<const char*, const char*>, 3> rows;  // address, sub-address
    std::optional<std::string> focus;
  };
  // The expected result is the key of the empty address field, not of the filled sub-address. With
  // rows 0 and 1 both incomplete, the lower row is the one reported.
  const Case cases[] = {
      {"all empty", {{{"", ""}, {"", ""}, {"", ""}}}, std::nullopt},
      {"addresses only", {{{"1", ""}, {"2", ""}, {"3", ""}}}, std::nullopt},
      {"both", {{{"1", "9"}, {"2", "8"}, {"3", "7"}}}, std::nullopt},
      {"row 1", {{{"1", "9"}, {"", "8"}, {"", ""}}}, "Text3(1)"},
      {"rows 0 and 1", {{{"", "9"}, {"", "8"}, {"3", ""}}}, "Text3(0)"},
      {"row 2", {{{"", ""}, {"", ""}, {"", "7"}}}, "Text3(2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryControls controls(TelCommonLayout());
    // No image is loaded here; each case sets both fields of all three rows itself.
    for (int row = 0; row < 3; ++row) {
      controls.SetText(ControlKey("Text3", row), c.rows[row].first);
      controls.SetText(ControlKey("Text4", row), c.rows[row].second);
    }
    EXPECT_EQ(ForwardingRowWithoutAddress(controls), c.focus);
  }
}

TEST(TelCommon, EveryInputIsNamedByWhatASightedUserReads) {
  const std::span<const ControlSpec> layout = TelCommonLayout();
  // Dereferences what FindControl returns, so a key used below has to exist in the layout.
  auto name = [&](std::string_view key) {
    return AccessibleNameOf(*FindControl(layout, key), layout);
  };
  // A field in the forwarding table is named by its row's caption followed by its column's
  // heading.
  EXPECT_EQ(name("Text4(1)"), "ﾀﾞｲﾔﾙｲﾝ1/i・ﾅﾝﾊﾞｰ1用 転送元ｻﾌﾞｱﾄﾞﾚｽ");
  EXPECT_EQ(name("Text3(0)"), "契約者回線番号用 転送元アドレス");
  EXPECT_EQ(name("Text5(2)"), "ﾀﾞｲﾔﾙｲﾝ2/i・ﾅﾝﾊﾞｰ2用 転送先アドレス");
  EXPECT_EQ(name("Text2"), "契約者回線番号");
  EXPECT_EQ(name("Option7(2)"), "する　（＃＃）");
  EXPECT_EQ(name("Frame10(1)"), "ダイヤル終了識別");
  for (const ControlSpec& spec : layout) {
    if (spec.kind == ControlKind::TextField) {
      // Each text field of this dialog has to carry the digits flag, so a new field without it
      // fails here.
      EXPECT_TRUE(spec.flags & kDigits) << ControlKey(spec);
    }
    // Lines and combo boxes are exempt from having a name; a control of another kind has to yield
    // one.
    if (spec.kind != ControlKind::Line && spec.kind != ControlKind::ComboBox) {
      EXPECT_FALSE(AccessibleNameOf(spec, layout).empty()) << ControlKey(spec);
    }
  }
}

}  // namespace
}  // namespace k58
