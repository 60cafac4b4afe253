#pragma once

#include <span>
#include <string>
#include <string_view>

#include "image/SettingsImage.h"
#include "link/CommandSender.h"
#include "settings/DialogControls.h"
#include "settings/SelfAddressLayout.h"
#include "settings/SettingsForm.h"
#include "settings/Writer.h"

namespace k58 {

// DIAL, the self address dialog: per TEL port the calling number (Text1,
// Text4), eight self addresses (Text2, Text5) and the self sub-address
// (Text3, Text6), in the frames Frame1 (TEL1) and Frame2 (TEL2).
const SettingsForm& SelfAddressForm();

// Load: greys the note about message-waiting below firmware 1.5, then fills
// TEL1's fields and TEL2's.
void LoadSelfAddresses(const SettingsImage& image, DialogControls& controls);

// The click of a clear button: Command4 empties TEL1's ten fields, Command5
// TEL2's, "全クリア" (Command1) TEL1's and then TEL2's. Only the fields
// change.
void ClearSelfAddresses(std::string_view button, DialogControls& controls);

// The rows of the register button: TEL1's ten fields, then TEL2's. An empty
// field is cleared with "#" directly after the register.
std::span<const WriterRow> SelfAddressWriterRows();
bool WriteSelfAddresses(const ControlReader& controls, SettingsImage& image, CommandSender& link);

}  // namespace k58
