#pragma once

#include <optional>
#include <span>
#include <string>

#include "image/SettingsImage.h"
#include "link/CommandSender.h"
#include "settings/DialogControls.h"
#include "settings/SettingsForm.h"
#include "settings/TelCommonLayout.h"
#include "settings/Writer.h"

namespace k58 {

// TEL12Comm, the settings the two TEL ports share: ringing during a power
// failure, preferred incoming port, extension and three-party calls, call
// forwarding with its announcement and its table of addresses, and the
// timers.
const SettingsForm& TelCommonForm();

// Load: fills the controls from the image and greys the off-hook alarm
// before firmware 1.1. A value no option or timer entry can show leaves that
// group or list without a selection, so registering sends it back
// unchanged; an announcement setting outside 1 to 4 shows the first entry.
void LoadTelCommonSettings(const SettingsImage& image, DialogControls& controls);

// The forwarding table's input check, row by row from the top: the key of
// the address field ("Text3(1)") of the first row that has a sub-address but
// no address; none when every row can be sent.
std::optional<std::string> ForwardingRowWithoutAddress(const ControlReader& controls);

// The rows of the register button, in order.
std::span<const WriterRow> TelCommonWriterRows();
bool WriteTelCommonSettings(const ControlReader& controls, SettingsImage& image,
                            CommandSender& link);

}  // namespace k58
