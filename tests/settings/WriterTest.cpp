// The one loop every dialog's register button runs, and the command forms
// its rows produce, on a small form of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/Firmware.h"
#include "settings/DigitFilter.h"
#include "settings/MemoryControls.h"
#include "settings/Writer.h"
#include "support/RecordingSender.h"

namespace k58 {
namespace {

using enum ControlKind;

// Entry and index differ on purpose: entry 2 reads "10", so a row sending the number gives 10 and
// a row sending the code gives 2.
constexpr std::string_view kMinutes[] = {"0", "5", "10"};

// The text fields differ in what they accept: Text1 takes five characters and digits only, Text2
// digits of any length, Text3 anything. The filter tests at the end rely on this as well as the
// writer tests.
const std::vector<ControlSpec>& Form() {
  static const std::vector<ControlSpec> form = {
      {.kind = Frame, .name = "Frame1", .caption = "枠"},
      {.kind = OptionButton, .name = "Option1", .index = 0, .parent = "Frame1"},
      {.kind = OptionButton, .name = "Option1", .index = 1, .parent = "Frame1"},
      {.kind = OptionButton, .name = "Option1", .index = 2, .parent = "Frame1"},
      {.kind = CheckBox, .name = "Check1", .index = 0},
      {.kind = ComboBox, .name = "Combo1", .entries = kMinutes},
      {.kind = TextField, .name = "Text1", .flags = kDigits, .maxLength = 5},
      {.kind = TextField, .name = "Text2", .flags = kDigits},
      {.kind = TextField, .name = "Text3"},
  };
  return form;
}

// Indexed by the selected option: option 0 sends 9, while 1 and 2 send themselves.
constexpr int kMapped[] = {9, 1, 2};

// Rows over registers of the settings image, one of each kind of source.
const WriterRow kRows[] = {
    {.reg = "$N9", .source = RowSource::ListNumber, .control = "Combo1"},
    {.reg = "&D", .source = RowSource::Option, .control = "Option1", .form = CommandForm::Direct},
    {.reg = "$D12", .source = RowSource::Option, .control = "Option1", .values = kMapped},
    {.reg = "$A6", .source = RowSource::Check, .control = "Check1(0)", .inverted = true},
    {.reg = "#ZN",
     .source = RowSource::Address,
     .control = "Text1",
     .subControl = "Text2",
     .empty = EmptyForm::Hash},
    {.reg = "$N20",
     .source = RowSource::Text,
     .control = "Text3",
     .trim = true,
     .empty = EmptyForm::Hash},
    {.reg = "$N14", .source = RowSource::ListCode, .control = "Combo1", .gate = kFirmware13},
    {.reg = "$E1", .source = RowSource::Text, .control = "Text1", .endWhenDisabled = true},
};

// The fill step is a plain function pointer, so the lambdas in the table cannot capture anything.
struct FormCase {
  const char* name;
  void (*fill)(MemoryControls&);
  std::vector<std::string> lines;
};

// The values are chosen to show where a sent line came from. $D12=0 is not among the mapped
// values, and $E1 holds "55" although the form's Text1 is empty. Version 1.3 lets the gated $N14
// row through.
SettingsImage Stored() {
  SettingsImage image;
  image.RomVersion = 1.3f;
  image.Int("$N9") = 7;  // no entry shows it
  image.Int("&D") = 2;
  image.Int("$D12") = 0;
  image.Int("$A6") = 0;
  image.Int("$N14") = 4;
  image.Text("$E1") = "55";
  return image;
}

// Only a list or option group without a selection falls back to the stored value. A check box and
// a text field always have a state, so the untouched form sends AT$A6=1 for the unchecked,
// inverted box over a stored 0, and AT$E1=# for the empty text over "55".
TEST(Writer, EachRowSendsItsFormAndAnUntouchedControlSendsTheStoredValue) {
  const FormCase cases[] = {
      {"untouched",
       [](MemoryControls&) {},
       {"AT$N9=7", "AT&D2", "AT$D12=0", "AT$A6=1", "AT#ZN#", "AT$N20#", "AT$N14=4", "AT$E1=#"}},
      {"chosen",
       [](MemoryControls& c) {
         // One selection feeds two rows: $N9 sends the number 10 and $N14 the index 2.
         c.SelectEntry("Combo1", 2);
         c.Select("Option1", 0);
         c.SetChecked("Check1(0)", true);
         c.SetText("Text1", "0312");
         c.SetText("Text2", "77");
         // The blanks go because the $N20 row trims; the leading zero stays because the value is
         // sent as text.
         c.SetText("Text3", "  045 ");
       },
       {"AT$N9=10", "AT&D0", "AT$D12=9", "AT$A6=0", "AT#ZN=0312/77", "AT$N20=045", "AT$N14=2",
        "AT$E1=0312"}},
      {"address without sub-address, sub-address without address",
       [](MemoryControls& c) {
         c.SelectEntry("Combo1", 0);
         c.SetText("Text1", "0312");
         c.SetText("Text2", "");
       },
       {"AT$N9=0", "AT&D2", "AT$D12=0", "AT$A6=1", "AT#ZN=0312", "AT$N20#", "AT$N14=0",
        "AT$E1=0312"}},
  };
  // Each case gets its own controls and image, because a write changes the image.
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryControls controls(Form());
    c.fill(controls);
    SettingsImage image = Stored();
    RecordingSender sender;
    EXPECT_TRUE(WriteRows(kRows, controls, image, sender));
    EXPECT_EQ(sender.lines, c.lines);
  }

  MemoryControls controls(Form());
  controls.SetText("Text2", "12");
  SettingsImage image = Stored();
  RecordingSender sender;
  WriteRows(kRows, controls, image, sender);
  // With only a sub-address the slash is kept, as it tells the two parts apart, and the empty form
  // is not used.
  EXPECT_EQ(sender.lines[4], "AT#ZN=/12");
  EXPECT_EQ(image.Address("#ZN"), (AddressValue{"", "12"}));
}

TEST(Writer, GatedRowsAreSkippedAndADisabledFieldEndsTheWriteSuccessfully) {
  MemoryControls controls(Form());
  // Text1 feeds two rows, but only $E1 has endWhenDisabled, so the #ZN row is still sent.
  controls.SetEnabled("Text1", false);
  SettingsImage image = Stored();
  image.RomVersion = 1.2f;
  RecordingSender sender;
  EXPECT_TRUE(WriteRows(kRows, controls, image, sender));
  // Of the eight rows, $N14 is skipped by its gate at 1.2 and $E1 ends the write, which leaves
  // six. Ending this way still returns true.
  ASSERT_EQ(sender.lines.size(), 6u);
  EXPECT_EQ(sender.lines.back(), "AT$N20#");
  EXPECT_EQ(image.Int("$N14"), 4);
}

TEST(Writer, StopsAtTheFirstFailureWithTheFailedEntryStoredAndLaterOnesNot) {
  MemoryControls controls(Form());
  controls.Select("Option1", 1);
  controls.SetChecked("Check1(0)", true);
  SettingsImage image = Stored();
  RecordingSender sender;
  // Option 1 maps to 1 in the third row, so this is the line that fails.
  sender.failOn = "AT$D12=1";

  EXPECT_FALSE(WriteRows(kRows, controls, image, sender));

  EXPECT_EQ(sender.lines, (std::vector<std::string>{"AT$N9=7", "AT&D1", "AT$D12=1"}));
  // The entry is stored before the command is sent and is not taken back when that fails.
  EXPECT_EQ(image.Int("$D12"), 1);
  EXPECT_EQ(image.Int("$A6"), 0);  // its row never ran
}

TEST(Writer, ReadsEachControlJustBeforeItsOwnRow) {
  MemoryControls controls(Form());
  SettingsImage image = Stored();
  struct ChangingSender : RecordingSender {
    MemoryControls* controls = nullptr;
    bool SendCommand(const std::string& command) override {
      // A click between two commands: the option group's rows both come
      // later than the first line, the check box's too.
      if (lines.empty()) {
        // The list of lines is still empty only during the first command, since the base class
        // records it afterwards. Row 1 has been read by then, the rows of these two controls have
        // not.
        controls->Select("Option1", 2);
        controls->SetChecked("Check1(0)", true);
      }
      return RecordingSender::SendCommand(command);
    }
  } sender;
  // Must be set before the write, as the first command uses the pointer.
  sender.controls = &controls;
  WriteRows(kRows, controls, image, sender);
  EXPECT_EQ(sender.lines[1], "AT&D2");
  // Without the click $D12 would resend its stored 0 and $A6 would send 1 for the unchecked box.
  EXPECT_EQ(sender.lines[2], "AT$D12=2");
  EXPECT_EQ(sender.lines[3], "AT$A6=0");
}

struct FilterCase {
  const char* name;
  const char* text;  // the field's text after the change
  int caret;         // where the change left the caret
  const char* kept;
  int caretAfter;
};

// The caret moves back by one when anything was removed, however much it was: the pasted number
// loses two hyphens, yet 11 becomes 10. It does not go below 0, as the stored number shows.
// Full-width digits are dropped, not converted.
TEST(DigitFilter, KeepsTheDigitsInOrderAndMovesTheCaretBackByOne) {
  const FilterCase cases[] = {
      {"a digit typed at the end", "0312", 4, "0312", 4},
      {"a letter typed at the end", "031a", 4, "031", 3},
      {"a letter typed first", "a031", 1, "031", 0},
      {"a letter typed second", "0a31", 2, "031", 1},
      {"a hyphenated number pasted in the middle", "03-1234-5678", 11, "0312345678", 10},
      {"full-width digits pasted", "０３12", 2, "12", 1},
      {"a stored number loaded", "03 (1234)", 0, "031234", 0},
      {"only letters", "abc", 3, "", 0},
      {"empty", "", 0, "", 0},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DigitFiltered filtered = DigitFilter(c.text, c.caret);
    EXPECT_EQ(filtered.text, c.kept);
    EXPECT_EQ(filtered.caret, c.caretAfter);
  }
}

TEST(DigitFilter, RunsOnEveryNumberFieldChangeAndNowhereElse) {
  MemoryControls controls(Form());
  // The length limit comes first: "0312-3" is cut to "0312-" and then loses the hyphen. Filtering
  // first would leave "03123".
  controls.SetText("Text1", "0312-3");        // filling counts as a change
  EXPECT_EQ(controls.Text("Text1"), "0312");  // cut to five characters, then filtered
  // Returns the caret after the filter: the x is removed, so 3 becomes 2.
  EXPECT_EQ(controls.Type("Text2", "12x3", 3), 2);
  EXPECT_EQ(controls.Text("Text2"), "123");
  // Text3 lacks the digits flag, so letters and blanks stay.
  controls.SetText("Text3", " 0a1 ");
  EXPECT_EQ(controls.Text("Text3"), " 0a1 ");
}

}  // namespace
}  // namespace k58
