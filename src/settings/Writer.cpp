#include "settings/Writer.h"

#include <charconv>
#include <stdexcept>

#include "image/Firmware.h"
#include "settings/ControlValues.h"

namespace k58 {
namespace {

// Without a table the position is itself the value. With values {0, 2, 5}, position 1 gives 2, and
// position 3 throws, since a table that doesn't cover its control is a programming error.
std::int16_t Through(const WriterRow& row, int position) {
  if (row.values.empty()) return static_cast<std::int16_t>(position);
  if (position < 0 || position >= static_cast<int>(row.values.size()))
    throw std::logic_error("no value for position " + std::to_string(position) + " of " +
                           std::string(row.reg));
  return static_cast<std::int16_t>(row.values[position]);
}

std::optional<std::int16_t> ListNumber(const ControlReader& controls, std::string_view list) {
  const std::optional<int> position = controls.SelectedEntry(list);
  if (!position) return std::nullopt;
  const std::string text = controls.EntryText(list, *position);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "12" gives 12, while "12s", " 12" and an empty entry throw.
  if (error != std::errc() || end != text.data() + text.size())
    throw std::logic_error("entry " + text + " of " + std::string(list) + " is no number");
  return static_cast<std::int16_t>(value);
}

std::string Clearing(const WriterRow& row) { return row.empty == EmptyForm::Hash ? "#" : "=#"; }

}  // namespace

void StoreRow(const WriterRow& row, const ControlReader& controls, SettingsImage& image) {
  switch (row.source) {
    case RowSource::Stored:
      return;
    case RowSource::Option:
      if (std::optional<int> option = controls.Selected(row.control))
        image.Int(row.reg) = Through(row, *option);
      return;
    case RowSource::Check:
      image.Int(row.reg) = controls.Checked(row.control) != row.inverted ? 1 : 0;
      return;
    case RowSource::ListNumber:
      if (std::optional<std::int16_t> number = ListNumber(controls, row.control))
        image.Int(row.reg) = *number;
      return;
    case RowSource::ListCode:
      if (std::optional<int> position = controls.SelectedEntry(row.control))
        image.Int(row.reg) = Through(row, *position);
      return;
    case RowSource::Text: {
      std::string text = controls.Text(row.control);
      image.Text(row.reg) = row.trim ? Trimmed(text) : std::move(text);
      return;
    }
    case RowSource::Address: {
      AddressValue& address = image.Address(row.reg);
      address.address = controls.Text(row.control);
      address.subAddress = controls.Text(row.subControl);
      if (row.trim) {
        address.address = Trimmed(address.address);
        address.subAddress = Trimmed(address.subAddress);
      }
      return;
    }
    case RowSource::Custom:
      row.store(controls, image);
      return;
  }
}

std::string RowCommand(const WriterRow& row, const SettingsImage& image) {
  const std::string head = "AT" + std::string(row.reg);
  // The spelling follows the kind of the entry in the image, not the row's source, so Stored and
  // Custom rows need no case here.
  switch (image.KindOf(row.reg)) {
    case EntryKind::Text: {
      const std::string& text = image.Text(row.reg);
      return text.empty() ? head + Clearing(row) : head + "=" + text;
    }
    case EntryKind::Address: {
      const AddressValue& value = image.Address(row.reg);
      if (value.address.empty() && value.subAddress.empty()) return head + Clearing(row);
      std::string command = head + "=" + value.address;
      if (!value.subAddress.empty()) command += "/" + value.subAddress;
      return command;
    }
    default:
      return head + (row.form == CommandForm::Direct ? "" : "=") +
             std::to_string(image.Int(row.reg));
  }
}

RowFate FateOf(const WriterRow& row, const ControlReader& controls, float romVersion) {
  // The firmware gate comes first, so a row that the firmware lacks can't end the write through
  // its disabled control.
  if (row.gate > 0.0f && !FirmwareReaches(romVersion, row.gate)) return RowFate::Skip;
  if (row.endWhenDisabled && !controls.Enabled(row.control)) return RowFate::End;
  return RowFate::Write;
}

bool WriteRows(std::span<const WriterRow> rows, const ControlReader& controls, SettingsImage& image,
               CommandSender& sender, const AcceptedRow& accepted) {
  for (const WriterRow& row : rows) {
    const RowFate fate = FateOf(row, controls, image.RomVersion);
    if (fate == RowFate::Skip) continue;
    if (fate == RowFate::End) return true;
    StoreRow(row, controls, image);
    // A row without a command is stored but not reported to the callback.
    if (row.form == CommandForm::None) continue;
    if (!sender.SendCommand(RowCommand(row, image))) return false;
    if (accepted) accepted(row);
  }
  return true;
}

}  // namespace k58
