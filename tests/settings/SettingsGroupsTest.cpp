// Every settings dialog's logic, run without a window from an image: what it
// sends for an unchanged image is the image itself, and the adapter keeps it.
#include <gtest/gtest.h>

#include "image/ReadSettingsImage.h"
#include "settings/MemoryControls.h"
#include "settings/SettingsGroups.h"
#include "support/SimLine.h"

namespace k58 {
namespace {

// Loads every settings group from one image read over a simulated line and writes its untouched
// controls straight back, for three firmware versions. Each group's result is compared entry by
// entry, which ties a changed value to the dialog that caused it. A second read-out after the last
// group then shows whether the adapter's integer entries came through all the writes together.
TEST(SettingsGroups, WritingAnUnchangedImageChangesNothingInTheImage) {
  for (const char* version : {"1.00", "1.30", "1.60"}) {
    SCOPED_TRACE(version);
    sim::SimConfig config;
    config.version = version;
    SimLine line;
    ASSERT_TRUE(line.Connect(config));
    SettingsImage image;
    ASSERT_TRUE(ReadSettingsImage(line.session.link, image));
    for (const SettingsGroup& group : SettingsGroups()) {
      SCOPED_TRACE(std::string(group.form.formName));
      MemoryControls controls(group.form.layout());
      group.load(image, controls);
      // WriteRows updates the image it gets, so each group writes into a fresh copy and the image
      // read first stays the reference.
      SettingsImage written = image;
      ASSERT_TRUE(WriteRows(group.rows(), controls, written, line.session.link));
      for (const EntryDefinition& entry : SettingsImage::Entries()) {
        switch (entry.kind) {
          case EntryKind::Text:
            EXPECT_EQ(written.Text(entry.reg), image.Text(entry.reg)) << entry.reg;
            break;
          case EntryKind::Address:
            EXPECT_EQ(written.Address(entry.reg), image.Address(entry.reg)) << entry.reg;
            break;
          default:
            EXPECT_EQ(written.Int(entry.reg), image.Int(entry.reg)) << entry.reg;
        }
      }
    }
    SettingsImage after;
    ASSERT_TRUE(ReadSettingsImage(line.session.link, after));
    after.RomVersion = image.RomVersion;
    for (const EntryDefinition& entry : SettingsImage::Entries()) {
      // Texts and addresses are compared above in each group's copy, not in this second read-out.
      if (entry.kind != EntryKind::Text && entry.kind != EntryKind::Address) {
        EXPECT_EQ(after.Int(entry.reg), image.Int(entry.reg)) << entry.reg;
      }
    }
  }
}

}  // namespace
}  // namespace k58
