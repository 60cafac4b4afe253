/*
 * Loads the settings shared by both TEL ports into their dialog, checks the forwarding table and
 * describes the controls to the common writer. kTelCommon pairs each control with its register,
 * and both directions go through it. Option groups are matched by number, timer lists by their
 * text and the announcement list by position. The off-hook alarm depends on the firmware: loading
 * greys it and its writer row is gated by the same constant, so the two have to change together.
 */
#include "settings/TelCommonSettings.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "image/Firmware.h"
#include "settings/ControlValues.h"
#include "settings/TableText.h"

namespace k58 {
namespace {

// The two button names are those of the layout: Command2 registers, Command1 cancels.
constexpr SettingsForm kForm = {"TEL12Comm",
                                "ＴＥＬ１・２ポート共通設定",
                                "HELP_TEL12COMM",
                                13,
                                TelCommonLayout,
                                kTelCommonClientWidth,
                                kTelCommonClientHeight,
                                "Command2",
                                "Command1",
                                true};

std::string Key(std::string_view name, int index) { return ControlKey(name, index); }

constexpr const TelCommonNames& n = kTelCommon;

// The order here is the order the writer is given, and it differs from the loading order; the
// forwarding destinations, for one, come before the sources. Keys of the table's fields are spelt
// at run time, so KeepText holds them for the rows' views.
std::vector<WriterRow> BuildRows() {
  using enum RowSource;
  std::vector<WriterRow> rows = {
      RowFor(n.powerFailureRinging, {.source = Option}),
      RowFor(n.preferredPort, {.source = Option}),
      RowFor(n.subscriberNumber, {.source = Text, .trim = true}),
      RowFor(n.threeWayCalling, {.source = Option}),
      RowFor(n.transferInCall, {.source = Option}),
      RowFor(n.speakerTimer, {.source = ListNumber}),
      RowFor(n.forwarding, {.source = Option}),
      RowFor(n.announcement, {.source = ListCode}),
  };
  for (int row = 0; row < 3; ++row) {
    rows.push_back({.reg = n.destinations[row],
                    .source = Text,
                    .control = KeepText(Key(n.destination, row)),
                    .trim = true});
  }
  for (int row = 0; row < 3; ++row) {
    rows.push_back({.reg = n.sources[row],
                    .source = Address,
                    .control = KeepText(Key(n.sourceAddress, row)),
                    .trim = true,
                    .subControl = KeepText(Key(n.sourceSubAddress, row))});
  }
  rows.insert(rows.end(), {
                              RowFor(n.extension, {.source = Option}),
                              RowFor(n.hookFlashTimer, {.source = Option}),
                              RowFor(n.dialEnd, {.source = Option}),
                              RowFor(n.digitTimer, {.source = ListNumber}),
                              RowFor(n.faxForwarding, {.source = Option}),
                              RowFor(n.offHookAlarm, {.source = Option, .gate = kFirmware11}),
                          });
  return rows;
}

// Both the published rows and the write use this one table, so they cannot differ, and KeepText is
// called only for the first build.
const std::vector<WriterRow>& Rows() {
  static const std::vector<WriterRow> kRows = BuildRows();
  return kRows;
}

// `options` is the number of buttons the layout gives the group. A count that is too small would
// leave a valid value without a selection.
void SelectOption(DialogControls& controls, const SettingsImage& image, ControlEntry group,
                  int options) {
  controls.Select(group.control, IndexFor(image.Int(group.reg), options));
}

// The text is compared because position and value differ: the timer lists start at "2", so the
// value 2 is the entry at position 0. A value of 16 matches nothing.
void SelectByText(DialogControls& controls, const SettingsImage& image, ControlEntry list) {
  controls.SelectEntryByText(list.control, std::to_string(image.Int(list.reg)));
}

}  // namespace

const SettingsForm& TelCommonForm() { return kForm; }

void LoadTelCommonSettings(const SettingsImage& image, DialogControls& controls) {
  SelectOption(controls, image, n.preferredPort, 3);
  SelectOption(controls, image, n.powerFailureRinging, 2);
  controls.SetText(n.subscriberNumber.control, Trimmed(image.Text(n.subscriberNumber.reg)));
  SelectOption(controls, image, n.threeWayCalling, 2);
  SelectOption(controls, image, n.transferInCall, 2);
  SelectOption(controls, image, n.forwarding, 2);
  // The value is the entry's position: 3 selects the fourth announcement, while 0, 5 or a negative
  // number selects the first.
  const std::int16_t announcement = image.Int(n.announcement.reg);
  controls.SelectEntry(n.announcement.control,
                       announcement >= 1 && announcement <= 4 ? announcement : 0);
  // Addresses are shown as the image holds them; only the subscriber number is trimmed on loading.
  // The writer rows ask for trimming of both.
  for (int row = 0; row < 3; ++row) {
    const AddressValue& source = image.Address(n.sources[row]);
    controls.SetText(Key(n.sourceAddress, row), source.address);
    controls.SetText(Key(n.sourceSubAddress, row), source.subAddress);
  }
  for (int row = 0; row < 3; ++row)
    controls.SetText(Key(n.destination, row), image.Text(n.destinations[row]));
  SelectByText(controls, image, n.speakerTimer);
  SelectOption(controls, image, n.extension, 2);
  SelectOption(controls, image, n.hookFlashTimer, 3);
  SelectByText(controls, image, n.digitTimer);
  SelectOption(controls, image, n.dialEnd, 3);
  SelectOption(controls, image, n.faxForwarding, 2);
  // From firmware 1.1 on, the alarm is loaded and its enabled state is left as found. Before that,
  // the frame and the group are greyed and the selection is emptied, so no choice is shown that
  // the image does not support.
  if (FirmwareReaches(image.RomVersion, kFirmware11)) {
    SelectOption(controls, image, n.offHookAlarm, 2);
    return;
  }
  controls.SetEnabled(n.offHookAlarmFrame, false);
  controls.Select(n.offHookAlarm.control, std::nullopt);
  controls.SetEnabled(n.offHookAlarm.control, false);
}

// Trims both fields, as the writer rows do, so an address of spaces counts as missing and a
// sub-address of spaces as empty. The destination plays no part.
std::optional<std::string> ForwardingRowWithoutAddress(const ControlReader& controls) {
  for (int row = 0; row < 3; ++row) {
    std::string address = Key(n.sourceAddress, row);
    if (Trimmed(controls.Text(address)).empty() &&
        !Trimmed(controls.Text(Key(n.sourceSubAddress, row))).empty())
      return address;
  }
  return std::nullopt;
}

std::span<const WriterRow> TelCommonWriterRows() { return Rows(); }

// Does not run the forwarding check; a caller that wants it calls ForwardingRowWithoutAddress
// first.
bool WriteTelCommonSettings(const ControlReader& controls, SettingsImage& image,
                            CommandSender& link) {
  return WriteRows(Rows(), controls, image, link);
}

}  // namespace k58
