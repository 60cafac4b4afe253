#pragma once

#include <span>

#include "image/SettingsImage.h"
#include "link/CommandSender.h"
#include "settings/DataPortLayout.h"
#include "settings/DialogControls.h"
#include "settings/SettingsForm.h"
#include "settings/Writer.h"

namespace k58 {

// Data_1, the data port settings dialog.
const SettingsForm& DataPortForm();

// Load: fills the controls from the image and greys the CTI ringing settings
// before firmware 1.3. The form starts with the first option of Option1,
// Option2 and Option4 selected; CTI output and throughput BOD keep it for a
// value they cannot show. Every other group or list shows no selection for
// such a value, so registering sends it back unchanged.
void LoadDataPortSettings(const SettingsImage& image, DialogControls& controls);

// The rows of the register button, in order.
std::span<const WriterRow> DataPortWriterRows();
bool WriteDataPortSettings(const ControlReader& controls, SettingsImage& image,
                           CommandSender& link);

}  // namespace k58
