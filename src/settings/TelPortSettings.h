#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "image/Firmware.h"
#include "image/SettingsImage.h"
#include "settings/DialogControls.h"
#include "settings/SettingsForm.h"
#include "settings/Writer.h"

namespace k58 {

// The form of port 1 (Ana_A) or 2 (Ana_B); any other port is a programming
// error and throws std::invalid_argument.
const SettingsForm& TelPortFormOf(int port);

// One register of a TEL port and the option group that shows it.
struct TelPortRow {
  std::string_view tel1Register;  // the TEL1 spelling; PortRegister gives TEL2's
  std::string_view group;
  int options;              // buttons in the group
  bool inverted;            // option 0 stands for 1 and option 1 for 0
  bool valueAfterRegister;  // the value follows the register without "="
  float gate;               // lowest firmware that has it; 0 for all
};

// In the order the register button sends them.
inline constexpr std::array<TelPortRow, 19> kTelPortRows = {{
    {"$A1", "Option9", 3, false, false, 0.0f},
    {"&H1", "Option6", 2, false, false, 0.0f},
    {"$A8", "Option19", 2, false, false, 0.0f},
    {"$A9", "Option3", 2, false, false, 0.0f},
    {"$A10", "Option5", 2, false, false, 0.0f},
    {"$A11", "Option8", 2, false, false, 0.0f},
    {"$A12", "Option11", 2, false, false, 0.0f},
    {"$A13", "Option14", 2, false, false, 0.0f},
    {"\\T1/2*", "Option1", 3, false, true, 0.0f},
    {"\\T1/1*", "Option2", 2, true, true, 0.0f},
    {"$A15", "Option7", 2, false, false, 0.0f},
    {"$A16", "Option10", 2, false, false, 0.0f},
    {"$A17", "Option4", 2, false, false, 0.0f},
    {"$A18", "Option12", 2, false, false, 0.0f},
    {"$A19", "Option13", 3, false, false, kFirmware11},
    {"$A23", "Option15", 2, false, false, kFirmware13},
    {"$A24", "Option16", 2, false, false, kFirmware13},
    {"$A29", "Option17", 2, false, false, kFirmware15},
    {"$A30", "Option18", 2, false, false, kFirmware16},
}};

// The row of an option group, or nullptr.
const TelPortRow* TelPortRowOf(std::string_view group);

// The row of a group the code names, found while building: a misspelt group
// does not build.
consteval const TelPortRow* TelPortRowNamed(std::string_view group) {
  for (const TelPortRow& row : kTelPortRows) {
    if (row.group == group) return &row;
  }
  throw "no TEL port row for this group";
}
// The group itself, for the layout.
consteval std::string_view TelPortGroup(std::string_view group) {
  return TelPortRowNamed(group)->group;
}

// The option that shows an entry's value; none when the value matches no
// option (the register then keeps its value unless the user picks one).
std::optional<int> OptionForValue(const TelPortRow& row, std::int16_t value);
std::int16_t ValueForOption(const TelPortRow& row, int option);

// The set command of a row for a port: "AT$B8=1", "AT\T2/1*0".
std::string TelPortCommand(const TelPortRow& row, int port, std::int16_t value);

// Stores and sends every row the firmware offers, in table order. Each group
// is read just before its own row, so a change made while earlier rows are
// being sent still counts. A group without a selection leaves its entry as it
// was. Stops at the first command that fails and returns false.
bool WriteTelPortSettings(int port, const ControlReader& groups, SettingsImage& image,
                          CommandSender& link);

// The writer rows of a port, from the table above.
std::span<const WriterRow> TelPortWriterRows(int port);

// Load: fills every group from the port's entries and greys what the
// firmware lacks.
void LoadTelPortSettings(int port, const SettingsImage& image, DialogControls& controls);

// After a click on Option3: call-waiting display and name display work only
// while caller number notification is on.
void ApplyCallerIdRule(float romVersion, DialogControls& controls);

// After a click on Option5 or Option17: modem dial-in called number
// notification and message-waiting notification exclude each other.
void ApplyDialInExclusion(float romVersion, DialogControls& controls);

// Runs the rule, if any, that a click on an option of `group` triggers; the
// clicked option is already selected.
void TelPortOptionClicked(std::string_view group, float romVersion, DialogControls& controls);

}  // namespace k58
