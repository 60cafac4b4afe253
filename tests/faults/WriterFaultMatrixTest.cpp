// Every settings dialog's writer under every fault at every command: the
// write stops there, nothing more is sent, and the image holds exactly the
// entries of the rows up to and including the failed one.
#include <gtest/gtest.h>

#include "FaultLine.h"
#include "settings/MemoryControls.h"
#include "settings/SettingsGroups.h"
#include "support/RecordingSender.h"

namespace k58 {
namespace {

// An image with a value in every entry that differs from what the dialogs
// send after the changes below, so a stored entry shows.
SettingsImage StartImage(float rom) {
  SettingsImage image;
  image.RomVersion = rom;
  for (const EntryDefinition& entry : SettingsImage::Entries()) {
    switch (entry.kind) {
      case EntryKind::Text:
        image.Text(entry.reg) = "1";
        break;
      case EntryKind::Address:
        image.Address(entry.reg) = {"2", "3"};
        break;
      default:
        image.Int(entry.reg) = 1;
    }
  }
  return image;
}

// Moves every control away from what Load showed: options to their last
// button, check boxes flipped, lists to their last entry, fields to digits.
void ChangeEverything(std::span<const ControlSpec> layout, MemoryControls& controls) {
  for (const ControlSpec& spec : layout) {
    const std::string key = ControlKey(spec);
    if (!controls.Enabled(key)) continue;
    switch (spec.kind) {
      case ControlKind::OptionButton:
        controls.Select(spec.name, spec.index);
        break;
      case ControlKind::CheckBox:
        controls.SetChecked(key, !controls.Checked(key));
        break;
      case ControlKind::ComboBox:
        controls.SelectEntry(key, static_cast<int>(spec.entries.size()) - 1);
        break;
      case ControlKind::TextField:
        if (spec.flags & kDigits) controls.SetText(key, "0120");
        break;
      default:
        break;
    }
  }
}

// Fails the command at one position, whatever its text.
struct FailAt : RecordingSender {
  std::size_t at;
  explicit FailAt(std::size_t position) : at(position) {}
  bool SendCommand(const std::string& command) override {
    lines.push_back(command);
    return lines.size() != at + 1;
  }
};

void ExpectSameImage(const SettingsImage& actual, const SettingsImage& expected) {
  for (const EntryDefinition& entry : SettingsImage::Entries()) {
    switch (entry.kind) {
      case EntryKind::Text:
        EXPECT_EQ(actual.Text(entry.reg), expected.Text(entry.reg)) << entry.reg;
        break;
      case EntryKind::Address:
        EXPECT_EQ(actual.Address(entry.reg), expected.Address(entry.reg)) << entry.reg;
        break;
      default:
        EXPECT_EQ(actual.Int(entry.reg), expected.Int(entry.reg)) << entry.reg;
    }
  }
}

TEST(WriterFaultMatrix, EveryDialogStopsAtTheFaultWithTheImageAsTheRowsSay) {
  for (float rom : {1.0f, 1.6f}) {
    for (const SettingsGroup& group : SettingsGroups()) {
      SCOPED_TRACE(std::string(group.form.formName) + " at " + std::to_string(rom));
      const SettingsImage start = StartImage(rom);
      MemoryControls controls(group.form.layout());
      group.load(start, controls);
      ChangeEverything(group.form.layout(), controls);

      RecordingSender all;
      SettingsImage complete = start;
      ASSERT_TRUE(WriteRows(group.rows(), controls, complete, all));
      ASSERT_FALSE(all.lines.empty());

      for (std::size_t position = 0; position < all.lines.size(); ++position) {
        FailAt reference(position);
        SettingsImage expected = start;
        ASSERT_FALSE(WriteRows(group.rows(), controls, expected, reference));
        for (Fault fault : kFaults) {
          SCOPED_TRACE(std::string(FaultName(fault)) + " at " + all.lines[position]);
          FaultLine line(static_cast<int>(position), fault);
          SettingsImage image = start;

          EXPECT_FALSE(WriteRows(group.rows(), controls, image, line.session.link));

          const std::vector<std::string> sent(all.lines.begin(), all.lines.begin() + position + 1);
          EXPECT_EQ(line.device.Lines(), sent);
          ExpectSameImage(image, expected);
          // A silent adapter is given up on after its ten seconds, no later.
          EXPECT_LT(line.clock.Elapsed(), 0.06 * static_cast<double>(position + 1) + 12.0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace k58
