#pragma once

#include <span>

#include "image/SettingsImage.h"
#include "settings/DialogControls.h"
#include "settings/SettingsForm.h"
#include "settings/Writer.h"

namespace k58 {

// One settings dialog as its logic stands without a window: its form, its
// Load and its writer rows. What a dialog registers can so be written from
// any image: load it into in-memory controls, then walk the rows.
struct SettingsGroup {
  const SettingsForm& form;
  void (*load)(const SettingsImage& image, DialogControls& controls);
  std::span<const WriterRow> (*rows)();
};

// Every settings dialog, in the order of the main window's buttons.
std::span<const SettingsGroup> SettingsGroups();

}  // namespace k58
