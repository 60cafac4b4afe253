#include "settings/TelCommonSettings.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "image/Firmware.h"
#include "settings/ControlValues.h"

namespace k58 {
namespace {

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

const WriterRow kRows[] = {
    {.reg = "$D2", .source = RowSource::Option, .control = "Option1"},
    {.reg = "$D3", .source = RowSource::Option, .control = "Option2"},
    {.reg = "$D11", .source = RowSource::Text, .control = "Text2", .trim = true},
    {.reg = "$D5", .source = RowSource::Option, .control = "Option3"},
    {.reg = "$D6", .source = RowSource::Option, .control = "Option4"},
    {.reg = "$D8", .source = RowSource::ListNumber, .control = "Combo1"},
    {.reg = "$D7", .source = RowSource::Option, .control = "Option5"},
    {.reg = "$Z5", .source = RowSource::ListCode, .control = "Combo2"},
    {.reg = "$Y0", .source = RowSource::Text, .control = "Text5(0)", .trim = true},
    {.reg = "$Y1", .source = RowSource::Text, .control = "Text5(1)", .trim = true},
    {.reg = "$Y2", .source = RowSource::Text, .control = "Text5(2)", .trim = true},
    {.reg = "$Z0",
     .source = RowSource::Address,
     .control = "Text3(0)",
     .trim = true,
     .subControl = "Text4(0)"},
    {.reg = "$Z1",
     .source = RowSource::Address,
     .control = "Text3(1)",
     .trim = true,
     .subControl = "Text4(1)"},
    {.reg = "$Z2",
     .source = RowSource::Address,
     .control = "Text3(2)",
     .trim = true,
     .subControl = "Text4(2)"},
    {.reg = "$D64", .source = RowSource::Option, .control = "Option8"},
    {.reg = "$D73", .source = RowSource::Option, .control = "Option6"},
    {.reg = "$D75", .source = RowSource::Option, .control = "Option7"},
    {.reg = "$D74", .source = RowSource::ListNumber, .control = "Combo3"},
    {.reg = "$D65", .source = RowSource::Option, .control = "Option9"},
    {.reg = "$D80", .source = RowSource::Option, .control = "Option10", .gate = kFirmware11},
};

}  // namespace

const SettingsForm& TelCommonForm() { return kForm; }

void LoadTelCommonSettings(const SettingsImage& image, DialogControls& controls) {
  controls.Select("Option2", IndexFor(image.Int("$D3"), 3));
  controls.Select("Option1", IndexFor(image.Int("$D2"), 2));
  controls.SetText("Text2", Trimmed(image.Text("$D11")));
  controls.Select("Option3", IndexFor(image.Int("$D5"), 2));
  controls.Select("Option4", IndexFor(image.Int("$D6"), 2));
  controls.Select("Option5", IndexFor(image.Int("$D7"), 2));
  const std::int16_t announcement = image.Int("$Z5");
  controls.SelectEntry("Combo2", announcement >= 1 && announcement <= 4 ? announcement : 0);
  constexpr std::array<std::string_view, 3> kSources = {"$Z0", "$Z1", "$Z2"};
  for (int row = 0; row < 3; ++row) {
    const AddressValue& source = image.Address(kSources[row]);
    controls.SetText(Key("Text3", row), source.address);
    controls.SetText(Key("Text4", row), source.subAddress);
  }
  constexpr std::array<std::string_view, 3> kDestinations = {"$Y0", "$Y1", "$Y2"};
  for (int row = 0; row < 3; ++row)
    controls.SetText(Key("Text5", row), image.Text(kDestinations[row]));
  controls.SelectEntryByText("Combo1", std::to_string(image.Int("$D8")));
  controls.Select("Option8", IndexFor(image.Int("$D64"), 2));
  controls.Select("Option6", IndexFor(image.Int("$D73"), 3));
  controls.SelectEntryByText("Combo3", std::to_string(image.Int("$D74")));
  controls.Select("Option7", IndexFor(image.Int("$D75"), 3));
  controls.Select("Option9", IndexFor(image.Int("$D65"), 2));
  if (FirmwareReaches(image.RomVersion, kFirmware11)) {
    controls.Select("Option10", IndexFor(image.Int("$D80"), 2));
    return;
  }
  controls.SetEnabled("Frame14", false);
  controls.Select("Option10", std::nullopt);
  controls.SetEnabled("Option10", false);
}

std::optional<std::string> ForwardingRowWithoutAddress(const ControlReader& controls) {
  for (int row = 0; row < 3; ++row) {
    std::string address = Key("Text3", row);
    if (Trimmed(controls.Text(address)).empty() &&
        !Trimmed(controls.Text(Key("Text4", row))).empty())
      return address;
  }
  return std::nullopt;
}

std::span<const WriterRow> TelCommonWriterRows() { return kRows; }

bool WriteTelCommonSettings(const ControlReader& controls, SettingsImage& image,
                            CommandSender& link) {
  return WriteRows(kRows, controls, image, link);
}

}  // namespace k58
