#pragma once

#include <optional>
#include <span>
#include <string>

#include "image/SettingsImage.h"
#include "link/CommandSender.h"
#include "settings/DialogControls.h"
#include "settings/SettingsForm.h"
#include "settings/SpeedDialLayout.h"
#include "settings/Writer.h"

namespace k58 {

// Tan_A, the speed dial dialog: ten entries per TEL port, each an address
// (Text1 for TEL1, Text3 for TEL2) and a sub-address (Text2, Text4).
const SettingsForm& SpeedDialForm();

// Load: TEL1's entries first, then TEL2's.
void LoadSpeedDials(const SettingsImage& image, DialogControls& controls);

// The clear buttons, by the index of Command1: 0 empties all forty fields,
// 1 TEL1's twenty, 2 TEL2's twenty. Only the fields change.
void ClearSpeedDials(int button, DialogControls& controls);

// The address field of the first entry that has a sub-address but no
// address, TEL1 before TEL2; none when every entry can be registered.
std::optional<std::string> FirstSpeedDialWithoutAddress(const ControlReader& controls);

// The rows of the register button: every entry, TEL1 0 to 9, then TEL2.
std::span<const WriterRow> SpeedDialWriterRows();
bool WriteSpeedDials(const ControlReader& controls, SettingsImage& image, CommandSender& link);

}  // namespace k58
