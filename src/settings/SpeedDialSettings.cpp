/*
 * Moves the speed dial entries between the settings image and the dialog's fields, and describes
 * them to the common writer. Each entry is one register, found from port and row by Register, and
 * two fields whose names come from kSpeedDialPorts. Loading and the writer rows use the same
 * pairing, so a value read from a register goes back to that register. Clearing and the input
 * check touch only the controls.
 */
#include "settings/SpeedDialSettings.h"

#include <array>
#include <vector>

#include "settings/TableText.h"

namespace k58 {
namespace {

constexpr int kEntries = kSpeedDialEntries;
using PortColumns = SpeedDialColumns;
constexpr auto& kPorts = kSpeedDialPorts;

// Port 0, entry 3 gives "&Z13"; port 1, entry 0 gives "&Z20". The port counts from 0 here but from
// 1 in the register, and the entry stays a single digit, 0 to 9.
std::string Register(int port, int entry) {
  return "&Z" + std::to_string(port + 1) + std::to_string(entry);
}

constexpr SettingsForm kForm = {"Tan_A",
                                "短縮ダイヤル（ＴＥＬ１・２共通）",
                                "HELP_TAN",
                                4,
                                SpeedDialLayout,
                                kSpeedDialClientWidth,
                                kSpeedDialClientHeight,
                                "Command3",
                                "Command2",
                                false};

std::string Field(std::string_view name, int entry) { return ControlKey(name, entry); }

void ClearPort(const PortColumns& port, DialogControls& controls) {
  for (int i = 0; i < kEntries; ++i) {
    controls.SetText(Field(port.address, i), "");
    controls.SetText(Field(port.subAddress, i), "");
  }
}

}  // namespace

const SettingsForm& SpeedDialForm() { return kForm; }

void LoadSpeedDials(const SettingsImage& image, DialogControls& controls) {
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kEntries; ++i) {
      const AddressValue& entry = image.Address(Register(p, i));
      controls.SetText(Field(kPorts[p].address, i), entry.address);
      controls.SetText(Field(kPorts[p].subAddress, i), entry.subAddress);
    }
  }
}

// Button 0 passes both tests and so clears both ports. A number outside 0 to 2 changes nothing.
void ClearSpeedDials(int button, DialogControls& controls) {
  if (button == 0 || button == 1) ClearPort(kPorts[0], controls);
  if (button == 0 || button == 2) ClearPort(kPorts[1], controls);
}

// An entry with both fields empty passes, and so does an address alone. The texts are tested
// untrimmed, in line with the writer rows, which ask for no trimming.
std::optional<std::string> FirstSpeedDialWithoutAddress(const ControlReader& controls) {
  for (const PortColumns& port : kPorts) {
    for (int i = 0; i < kEntries; ++i) {
      const std::string address = Field(port.address, i);
      if (controls.Text(address).empty() && !controls.Text(Field(port.subAddress, i)).empty())
        return address;
    }
  }
  return std::nullopt;
}

std::span<const WriterRow> SpeedDialWriterRows() {
  // Built once, because KeepText stores another string at each call and never drops one. The rows
  // hold views of those strings.
  static const std::vector<WriterRow> kRows = [] {
    std::vector<WriterRow> rows;
    for (int p = 0; p < 2; ++p) {
      for (int i = 0; i < kEntries; ++i) {
        rows.push_back({.reg = KeepText(Register(p, i)),
                        .source = RowSource::Address,
                        .control = KeepText(Field(kPorts[p].address, i)),
                        .subControl = KeepText(Field(kPorts[p].subAddress, i)),
                        .empty = EmptyForm::EqualsHash});
      }
    }
    return rows;
  }();
  return kRows;
}

// Does not run the check for a missing address; a caller that wants it calls
// FirstSpeedDialWithoutAddress first.
bool WriteSpeedDials(const ControlReader& controls, SettingsImage& image, CommandSender& link) {
  return WriteRows(SpeedDialWriterRows(), controls, image, link);
}

}  // namespace k58
