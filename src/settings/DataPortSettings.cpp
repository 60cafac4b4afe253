/*
 * Carries the data port settings from the settings image into the dialog's controls and back.
 * Loading first selects the starting options, then replaces them from the registers, and ends
 * early when the firmware lacks the CTI ringing settings. Registering is driven by a table of rows
 * that WriteRows works through with the controls, the image and the link. Both directions take
 * control and register names from kDataPort and share the CTI output table, so what is shown and
 * what is stored stay matched.
 */
#include "settings/DataPortSettings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/Firmware.h"
#include "settings/ControlValues.h"

namespace k58 {
namespace {

constexpr const DataPortNames& n = kDataPort;

// $D12 of each Option1 button: no output, TEL1, TEL2, TEL1 or TEL2.
constexpr int kCtiOutputValues[] = {9, 1, 2, 0};
// $N14 of each Combo7 entry: its position counted from 1.
constexpr int kRingingCodes[] = {1, 2, 3, 4, 5, 6, 7, 8};

// DataPortLayout is held as a function and not called here, so the control table is not built
// until someone asks for it.
constexpr SettingsForm kForm = {"Data_1",
                                " データポート設定",
                                "HELP_DATA_1",
                                5,
                                DataPortLayout,
                                kDataPortClientWidth,
                                kDataPortClientHeight,
                                "Command1",
                                "Command2",
                                false};

// The option whose value is `value`; none when no option has it.
std::optional<int> OptionOf(std::span<const int> values, int value) {
  // With kCtiOutputValues, 9 gives option 0 and 0 gives option 3, while 5 is not in the table and
  // gives none.
  const auto at = std::find(values.begin(), values.end(), value);
  if (at == values.end()) return std::nullopt;
  return static_cast<int>(at - values.begin());
}

// The number is turned into decimal text and must equal an entry exactly: in the 10 to 60 lists 30
// selects the third entry, while 35 clears the selection.
void SelectByValue(DialogControls& controls, std::string_view list, std::int16_t value) {
  controls.SelectEntryByText(list, std::to_string(value));
}

// Throughput BOD: option 0 turns it off and leaves $M1 alone; options 1
// and 2 turn it on without and with BACP.
std::optional<int> ThroughputBodOption(std::int16_t m3, std::int16_t m1) {
  // $M3 decides first, so with 0 here $M1 may hold anything. With $M3 at 1, $M1 of 0 gives option
  // 1 and 1 gives option 2; other pairs have no option.
  if (m3 == 0) return 0;
  if (m3 == 1 && (m1 == 0 || m1 == 1)) return 1 + m1;
  return std::nullopt;
}

// The reverse of ThroughputBodOption: option 2 stores $M3 = 1 and $M1 = 2 - 1 = 1. With nothing
// selected both registers keep their values.
void StoreThroughputBod(const ControlReader& controls, SettingsImage& image) {
  const std::optional<int> option = controls.Selected(n.throughputBod);
  if (!option) return;
  image.Int(n.throughputBodOn) = *option == 0 ? 0 : 1;
  if (*option != 0) image.Int(n.bacp) = static_cast<std::int16_t>(*option - 1);
}

// The order matters: the $M1 row's store function sets $M3 as well, so the plain $M3 row after it
// needs no source of its own. The two CTI ringing rows carry the same firmware gate that loading
// tests before it fills their controls.
const WriterRow kRows[] = {
    RowFor(n.idleTimer, {.source = RowSource::ListNumber}),
    RowFor(n.erSignal, {.source = RowSource::Option, .form = CommandForm::Direct}),
    RowFor(n.ownAddress,
           {.source = RowSource::Address, .subControl = n.ownSubAddress, .empty = EmptyForm::Hash}),
    // Both throughput BOD entries are stored before $M1 goes out; $M3 follows.
    {.reg = n.bacp, .source = RowSource::Custom, .store = StoreThroughputBod},
    {.reg = n.throughputBodOn},
    RowFor(n.resourceBod, {.source = RowSource::Option}),
    RowFor(n.addTime, {.source = RowSource::ListNumber}),
    RowFor(n.removeTime, {.source = RowSource::ListNumber}),
    RowFor(n.addThreshold, {.source = RowSource::ListNumber}),
    RowFor(n.removeThreshold, {.source = RowSource::ListNumber}),
    RowFor(n.callerNumber, {.source = RowSource::Text, .empty = EmptyForm::Hash}),
    RowFor(n.forcedDisconnect, {.source = RowSource::ListNumber}),
    RowFor(n.ctiOutput, {.source = RowSource::Option, .values = kCtiOutputValues}),
    RowFor(n.ctiRinging, {.source = RowSource::Option, .gate = kFirmware13}),
    RowFor(n.ctiRingingTime,
           {.source = RowSource::ListCode, .gate = kFirmware13, .values = kRingingCodes}),
};

}  // namespace

const SettingsForm& DataPortForm() { return kForm; }

// The order of steps matters for the three groups preselected here: resource BOD is replaced
// whatever was read, even by no selection, while CTI output and throughput BOD are replaced only
// when an option is found.
void LoadDataPortSettings(const SettingsImage& image, DialogControls& controls) {
  // The form as it is created, before anything is read.
  for (std::string_view group : {n.ctiOutput.control, n.resourceBod.control, n.throughputBod})
    controls.Select(group, 0);

  SelectByValue(controls, n.idleTimer.control, image.Int(n.idleTimer.reg));
  const std::int16_t er = image.Int(n.erSignal.reg);
  // IndexFor does not fit here because the valid values have a gap: it would turn a stored 1 into
  // option 1, which has no button.
  controls.Select(n.erSignal.control, er == 0 || er == 2 ? std::optional<int>(er) : std::nullopt);
  // One register fills two fields, just as the address row joins the same two through its
  // subControl.
  const AddressValue& own = image.Address(n.ownAddress.reg);
  controls.SetText(n.ownAddress.control, own.address);
  controls.SetText(n.ownSubAddress, own.subAddress);
  // Values 0 to 3 are the option indexes themselves; a 4 clears the group.
  controls.Select(n.resourceBod.control, IndexFor(image.Int(n.resourceBod.reg), 4));
  if (auto option = ThroughputBodOption(image.Int(n.throughputBodOn), image.Int(n.bacp)))
    controls.Select(n.throughputBod, option);
  for (const ControlEntry& list : {n.addTime, n.removeTime, n.addThreshold, n.removeThreshold})
    SelectByValue(controls, list.control, image.Int(list.reg));
  controls.SetText(n.callerNumber.control, image.Text(n.callerNumber.reg));
  SelectByValue(controls, n.forcedDisconnect.control, image.Int(n.forcedDisconnect.reg));
  if (auto option = OptionOf(kCtiOutputValues, image.Int(n.ctiOutput.reg)))
    controls.Select(n.ctiOutput.control, option);

  // Older firmware: the ringing controls are cleared as well as greyed, and the return keeps the
  // two ringing registers from being read into them.
  if (!FirmwareReaches(image.RomVersion, kFirmware13)) {
    controls.SetEnabled(n.ctiRingingFrame, false);
    controls.Select(n.ctiRinging.control, std::nullopt);
    controls.SetEnabled(n.ctiRinging.control, false);
    for (std::string_view key :
         {n.ctiRingingTimeFrame, n.ctiRingingTime.control, n.ctiRingingTimeUnit})
      controls.SetEnabled(key, false);
    controls.SelectEntry(n.ctiRingingTime.control, std::nullopt);
    return;
  }
  controls.Select(n.ctiRinging.control, IndexFor(image.Int(n.ctiRinging.reg), 3));
  const std::int16_t code = image.Int(n.ctiRingingTime.reg);
  // Codes 1 to 7 select positions 0 to 6. Code 8 and every value outside the range select position
  // 7, "180", so this list does not go blank here.
  controls.SelectEntry(n.ctiRingingTime.control, code >= 1 && code <= 7 ? code - 1 : 7);
}

// The rows have static storage, so the span stays valid for as long as the program runs.
std::span<const WriterRow> DataPortWriterRows() { return kRows; }

bool WriteDataPortSettings(const ControlReader& controls, SettingsImage& image,
                           CommandSender& link) {
  return WriteRows(kRows, controls, image, link);
}

}  // namespace k58
