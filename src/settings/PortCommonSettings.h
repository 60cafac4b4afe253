#pragma once

#include <span>
#include <string>
#include <string_view>

#include "image/SettingsImage.h"
#include "link/CommandSender.h"
#include "settings/DialogControls.h"
#include "settings/PortCommonLayout.h"
#include "settings/SettingsForm.h"
#include "settings/Writer.h"

namespace k58 {

// CommDat, the port common settings dialog.
const SettingsForm& PortCommonForm();

// The three hint boxes' texts, lines joined by CR LF.
std::string CallerNumberHint();       // Text2
std::string INumberHint();            // Text3, before firmware 1.5
std::string INumberAndMessageHint();  // Text4, from firmware 1.5

// Load: fills the controls from the image and greys what the firmware
// lacks. A value no control can show leaves its group without a selection,
// so registering sends it back unchanged; check boxes show the low three
// bits of an incoming setting.
void LoadPortCommonSettings(const SettingsImage& image, DialogControls& controls);

// The rows of the register button, in order.
std::span<const WriterRow> PortCommonWriterRows();
bool WritePortCommonSettings(const ControlReader& controls, SettingsImage& image,
                             CommandSender& link);

enum class HintGroup { Neutral, CallerNumber, INumber };
HintGroup HintGroupOf(std::string_view key);

// The pointer moved over the control `key` ("" for the dialog's background).
// Acts only while the dialog is the active window; a disabled control counts
// as its container.
void PortCommonPointerMoved(std::string_view key, float romVersion, bool dialogActive,
                            DialogControls& controls);

}  // namespace k58
