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

// $D12 of each Option1 button: no output, TEL1, TEL2, TEL1 or TEL2.
constexpr int kCtiOutputValues[] = {9, 1, 2, 0};
// $N14 of each Combo7 entry: its position counted from 1.
constexpr int kRingingCodes[] = {1, 2, 3, 4, 5, 6, 7, 8};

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
  const auto at = std::find(values.begin(), values.end(), value);
  if (at == values.end()) return std::nullopt;
  return static_cast<int>(at - values.begin());
}

void SelectByValue(DialogControls& controls, std::string_view list, std::int16_t value) {
  controls.SelectEntryByText(list, std::to_string(value));
}

// Throughput BOD: option 0 turns it off and leaves $M1 alone; options 1
// and 2 turn it on without and with BACP.
std::optional<int> ThroughputBodOption(std::int16_t m3, std::int16_t m1) {
  if (m3 == 0) return 0;
  if (m3 == 1 && (m1 == 0 || m1 == 1)) return 1 + m1;
  return std::nullopt;
}

void StoreThroughputBod(const ControlReader& controls, SettingsImage& image) {
  const std::optional<int> option = controls.Selected("Option4");
  if (!option) return;
  image.Int("$M3") = *option == 0 ? 0 : 1;
  if (*option != 0) image.Int("$M1") = static_cast<std::int16_t>(*option - 1);
}

const WriterRow kRows[] = {
    {.reg = "$N9", .source = RowSource::ListNumber, .control = "Combo6"},
    {.reg = "&D", .source = RowSource::Option, .control = "Option3", .form = CommandForm::Direct},
    {.reg = "#ZN",
     .source = RowSource::Address,
     .control = "Text4",
     .subControl = "Text2",
     .empty = EmptyForm::Hash},
    // Both throughput BOD entries are stored before $M1 goes out; $M3 follows.
    {.reg = "$M1", .source = RowSource::Custom, .store = StoreThroughputBod},
    {.reg = "$M3"},
    {.reg = "$M2", .source = RowSource::Option, .control = "Option2"},
    {.reg = "$M4", .source = RowSource::ListNumber, .control = "Combo1"},
    {.reg = "$M5", .source = RowSource::ListNumber, .control = "Combo3"},
    {.reg = "$M6", .source = RowSource::ListNumber, .control = "Combo2"},
    {.reg = "$M7", .source = RowSource::ListNumber, .control = "Combo4"},
    {.reg = "$N20", .source = RowSource::Text, .control = "Text1", .empty = EmptyForm::Hash},
    {.reg = "$N10", .source = RowSource::ListNumber, .control = "Combo5"},
    {.reg = "$D12", .source = RowSource::Option, .control = "Option1", .values = kCtiOutputValues},
    {.reg = "$N13", .source = RowSource::Option, .control = "Option5", .gate = kFirmware13},
    {.reg = "$N14",
     .source = RowSource::ListCode,
     .control = "Combo7",
     .gate = kFirmware13,
     .values = kRingingCodes},
};

}  // namespace

const SettingsForm& DataPortForm() { return kForm; }

void LoadDataPortSettings(const SettingsImage& image, DialogControls& controls) {
  // The form as it is created, before anything is read.
  for (std::string_view group : {"Option1", "Option2", "Option4"}) controls.Select(group, 0);

  SelectByValue(controls, "Combo6", image.Int("$N9"));
  const std::int16_t er = image.Int("&D");
  controls.Select("Option3", er == 0 || er == 2 ? std::optional<int>(er) : std::nullopt);
  const AddressValue& own = image.Address("#ZN");
  controls.SetText("Text4", own.address);
  controls.SetText("Text2", own.subAddress);
  controls.Select("Option2", IndexFor(image.Int("$M2"), 4));
  if (auto option = ThroughputBodOption(image.Int("$M3"), image.Int("$M1")))
    controls.Select("Option4", option);
  SelectByValue(controls, "Combo1", image.Int("$M4"));
  SelectByValue(controls, "Combo3", image.Int("$M5"));
  SelectByValue(controls, "Combo2", image.Int("$M6"));
  SelectByValue(controls, "Combo4", image.Int("$M7"));
  controls.SetText("Text1", image.Text("$N20"));
  SelectByValue(controls, "Combo5", image.Int("$N10"));
  if (auto option = OptionOf(kCtiOutputValues, image.Int("$D12")))
    controls.Select("Option1", option);

  if (!FirmwareReaches(image.RomVersion, kFirmware13)) {
    controls.SetEnabled("Frame12", false);
    controls.Select("Option5", std::nullopt);
    controls.SetEnabled("Option5", false);
    for (std::string_view key : {"Frame13", "Combo7", "Label13"}) controls.SetEnabled(key, false);
    controls.SelectEntry("Combo7", std::nullopt);
    return;
  }
  controls.Select("Option5", IndexFor(image.Int("$N13"), 3));
  const std::int16_t code = image.Int("$N14");
  controls.SelectEntry("Combo7", code >= 1 && code <= 7 ? code - 1 : 7);
}

std::span<const WriterRow> DataPortWriterRows() { return kRows; }

bool WriteDataPortSettings(const ControlReader& controls, SettingsImage& image,
                           CommandSender& link) {
  return WriteRows(kRows, controls, image, link);
}

}  // namespace k58
