/*
 * Moves the self address dialog's texts between its fields, the settings image and the device
 * link. ForEachField is the one place that pairs a field with its register, and loading, clearing
 * and the writer rows all go through it, so they agree on pairs and order. Clearing touches the
 * controls alone; the image and the link come in only with WriteSelfAddresses.
 */
#include "settings/SelfAddressSettings.h"

#include <array>
#include <vector>

#include "image/Firmware.h"
#include "settings/TableText.h"

namespace k58 {
namespace {

constexpr int kSelfAddresses = kSelfAddressCount;
using PortFrame = SelfAddressPort;
constexpr auto& kPorts = kSelfAddressPorts;

constexpr SettingsForm kForm = {"DIAL",
                                "自己アドレス（ＴＥＬ１・２共通）",
                                "HELP_TAN",
                                14,
                                SelfAddressLayout,
                                kSelfAddressClientWidth,
                                kSelfAddressClientHeight,
                                "Command3",
                                "Command2",
                                false};

// For the prefix "#ZB" and i = 7 this gives "#ZB7". The bare prefix is a register of its own, so
// the number must not be left out.
std::string AddressRegister(const PortFrame& port, int i) {
  return std::string(port.addressPrefix) + std::to_string(i);
}

// A port's fields with their registers, in the order they are filled and sent.
template <typename Visit>
void ForEachField(const PortFrame& port, Visit visit) {
  // For the first port the visits run $A20, #ZA0 to #ZA7, then #ZA. Changing the order here also
  // changes the order of the writer rows.
  visit(std::string(port.numberField), std::string(port.numberRegister));
  for (int i = 0; i < kSelfAddresses; ++i)
    visit(ControlKey(port.addressField, i), AddressRegister(port, i));
  visit(std::string(port.subField), std::string(port.addressPrefix));
}

}  // namespace

const SettingsForm& SelfAddressForm() { return kForm; }

void LoadSelfAddresses(const SettingsImage& image, DialogControls& controls) {
  // Only ever disables the note, so it relies on controls that start out enabled.
  if (!FirmwareReaches(image.RomVersion, kFirmware15)) controls.SetEnabled("Label8", false);
  for (const PortFrame& port : kPorts) {
    ForEachField(port, [&](const std::string& field, const std::string& reg) {
      controls.SetText(field, image.Text(reg));
    });
  }
}

void ClearSelfAddresses(std::string_view button, DialogControls& controls) {
  for (const PortFrame& port : kPorts) {
    // A name that is neither Command1 nor a port's own clear button skips both ports and changes
    // nothing.
    if (button != "Command1" && button != port.clearButton) continue;
    ForEachField(
        port, [&](const std::string& field, const std::string&) { controls.SetText(field, ""); });
  }
}

std::span<const WriterRow> SelfAddressWriterRows() {
  // Built once, so the rows keep their addresses. The settings catalog stores pointers to rows and
  // compares them later.
  static const std::vector<WriterRow> kRows = [] {
    std::vector<WriterRow> rows;
    for (const PortFrame& port : kPorts) {
      ForEachField(port, [&](const std::string& field, const std::string& reg) {
        // Both strings are temporaries of ForEachField, so the row's views need the lasting copies
        // KeepText provides.
        rows.push_back({.reg = KeepText(reg),
                        .source = RowSource::Text,
                        .control = KeepText(field),
                        .empty = EmptyForm::Hash});
      });
    }
    return rows;
  }();
  return kRows;
}

bool WriteSelfAddresses(const ControlReader& controls, SettingsImage& image, CommandSender& link) {
  return WriteRows(SelfAddressWriterRows(), controls, image, link);
}

}  // namespace k58
