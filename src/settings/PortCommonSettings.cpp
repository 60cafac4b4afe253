#include "settings/PortCommonSettings.h"

#include <array>
#include <optional>
#include <vector>

#include "image/Firmware.h"
#include "settings/ControlValues.h"

namespace k58 {
namespace {

// Column c of the i-number grid and the ports' entries: TEL1, TEL2, data.
constexpr std::array<std::string_view, 3> kIncoming = {"$A22", "$B22", "$N22"};
constexpr std::array<std::string_view, 3> kOutgoing = {"$A21", "$B21", "$N21"};
constexpr auto& kOutgoingGroups = kPortCommonOutgoingGroups;
constexpr auto& kCallerGroups = kPortCommonCallerGroups;
constexpr std::array<std::string_view, 3> kCallerEntries = {"C1", "C2", "C0"};
constexpr auto& kRowChecks = kPortCommonRowChecks;

std::string Key(std::string_view name, int index) { return ControlKey(name, index); }

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

const std::string kCallerParagraph =
    Lines({"◆ 発信者番号通知を「通知しない」、「通", "知する」に設定し、ｉ・ナンバーを「使用する",
           "」にした場合、必ず自己アドレスの発信電", "話番号を入力してください｡"});
const std::string kINumberParagraph =
    Lines({"◆ ｉ・ナンバーを「使用しない」に設定した", "場合は、以降の ｉ・ナンバー電話番号、",
           " ｉ・ナンバー着信設定、発信ポート番号指", "定の設定は不要です｡"});
const std::string kMessageParagraph =
    Lines({"◆「メッセージあり情報通知」を設定した場", "合､発信時に通知する番号と着信する番",
           "号を同じにしてください｡"});

constexpr SettingsForm kForm = {"CommDat",
                                "ポート共通設定",
                                "HELP_COMMDAT",
                                2,
                                PortCommonLayout,
                                kPortCommonClientWidth,
                                kPortCommonClientHeight,
                                "Command2",
                                "Command1",
                                true};

void Disable(DialogControls& controls, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) controls.SetEnabled(key, false);
}

void DisableAndDeselectOption(DialogControls& controls, std::string_view group, int index) {
  controls.SetEnabled(Key(group, index), false);
  if (controls.Selected(group) == index) controls.Select(group, std::nullopt);
}

void DisableAndUncheck(DialogControls& controls, const std::string& key) {
  controls.SetEnabled(key, false);
  controls.SetChecked(key, false);
}

void EmptyAndDisable(DialogControls& controls, const std::string& key) {
  controls.SetText(key, "");
  controls.SetEnabled(key, false);
}

// The incoming setting of column c: bit 0 i-number 1, bit 1 i-number 2,
// bit 2 i-number 3. A greyed, unchecked box sends its bit as 0.
template <int Column>
void StoreIncoming(const ControlReader& controls, SettingsImage& image) {
  int value = 0;
  for (int bit = 0; bit < 3; ++bit) {
    if (controls.Checked(Key(kRowChecks[bit], Column))) value |= 1 << bit;
  }
  image.Int(kIncoming[Column]) = static_cast<std::int16_t>(value);
}

constexpr int kOutgoingValues[] = {1, 2, 3};

const WriterRow kRows[] = {
    // All three caller number entries are stored before the first command.
    {.reg = "C1", .source = RowSource::Option, .control = "Option3", .form = CommandForm::None},
    {.reg = "C2", .source = RowSource::Option, .control = "Option4", .form = CommandForm::None},
    {.reg = "C0", .source = RowSource::Option, .control = "Option5", .form = CommandForm::None},
    {.reg = "C0", .form = CommandForm::Direct},
    {.reg = "C1", .form = CommandForm::Direct},
    {.reg = "C2", .form = CommandForm::Direct},
    {.reg = "$A6", .source = RowSource::Check, .control = "Check1(0)", .inverted = true},
    {.reg = "$B6", .source = RowSource::Check, .control = "Check1(1)", .inverted = true},
    {.reg = "$N6", .source = RowSource::Check, .control = "Check1(2)", .inverted = true},
    {.reg = "$A5", .source = RowSource::Check, .control = "Check2(0)", .inverted = true},
    {.reg = "$B5", .source = RowSource::Check, .control = "Check2(1)", .inverted = true},
    {.reg = "$N5", .source = RowSource::Check, .control = "Check2(2)", .inverted = true},
    // Everything i-number comes with firmware 1.2.
    {.reg = "$E0", .source = RowSource::Option, .control = "Option6", .gate = kFirmware12},
    {.reg = "$A22", .source = RowSource::Custom, .gate = kFirmware12, .store = StoreIncoming<0>},
    {.reg = "$B22", .source = RowSource::Custom, .gate = kFirmware12, .store = StoreIncoming<1>},
    {.reg = "$N22", .source = RowSource::Custom, .gate = kFirmware12, .store = StoreIncoming<2>},
    {.reg = "$A21",
     .source = RowSource::Option,
     .control = "Option7",
     .gate = kFirmware12,
     .values = kOutgoingValues},
    {.reg = "$B21",
     .source = RowSource::Option,
     .control = "Option8",
     .gate = kFirmware12,
     .values = kOutgoingValues},
    {.reg = "$N21",
     .source = RowSource::Option,
     .control = "Option9",
     .gate = kFirmware12,
     .values = kOutgoingValues},
    // The numbers end at the first greyed field: i-number 3 before 1.4.
    {.reg = "$E1",
     .source = RowSource::Text,
     .control = "Text1(0)",
     .gate = kFirmware12,
     .endWhenDisabled = true},
    {.reg = "$E2",
     .source = RowSource::Text,
     .control = "Text1(1)",
     .gate = kFirmware12,
     .endWhenDisabled = true},
    {.reg = "$E3",
     .source = RowSource::Text,
     .control = "Text1(2)",
     .gate = kFirmware12,
     .endWhenDisabled = true},
};

void ShowHints(DialogControls& controls, bool text2, bool text3, bool text4) {
  controls.SetVisible("Text2", text2);
  controls.SetVisible("Text3", text3);
  controls.SetVisible("Text4", text4);
}

}  // namespace

const SettingsForm& PortCommonForm() { return kForm; }

std::string CallerNumberHint() { return kCallerParagraph; }
std::string INumberHint() { return kINumberParagraph + "\r\n" + kCallerParagraph; }
std::string INumberAndMessageHint() { return INumberHint() + "\r\n" + kMessageParagraph; }

namespace {

// The third i-number and its column came with firmware 1.4.
void LoadThirdINumber(const SettingsImage& image, DialogControls& controls) {
  if (FirmwareReaches(image.RomVersion, kFirmware14)) {
    for (int c = 0; c < 3; ++c) controls.SetChecked(Key("Check5", c), image.Int(kIncoming[c]) & 4);
    controls.SetText("Text1(2)", image.Text("$E3"));
    return;
  }
  controls.SetEnabled("Label9", false);
  EmptyAndDisable(controls, "Text1(2)");
  for (int c = 0; c < 3; ++c) DisableAndUncheck(controls, Key("Check5", c));
  for (std::string_view group : kOutgoingGroups) DisableAndDeselectOption(controls, group, 2);
}

void LoadINumbers(const SettingsImage& image, DialogControls& controls) {
  controls.Select("Option6", IndexFor(image.Int("$E0"), 2));
  for (int c = 0; c < 3; ++c) {
    const int value = image.Int(kIncoming[c]);
    controls.SetChecked(Key("Check3", c), value & 1);
    controls.SetChecked(Key("Check4", c), value & 2);
    controls.Select(kOutgoingGroups[c], IndexFor(image.Int(kOutgoing[c]), 3, 1));
  }
  controls.SetText("Text1(0)", image.Text("$E1"));
  controls.SetText("Text1(1)", image.Text("$E2"));
}

// Before firmware 1.2 the whole i-number frame is greyed and empty.
void GreyINumbers(DialogControls& controls) {
  controls.SetEnabled("Frame16", false);
  controls.SetEnabled("Option6", false);
  controls.Select("Option6", std::nullopt);
  Disable(controls, {"Label4", "Label5", "Label6", "Label7"});
  for (int c = 0; c < 3; ++c) {
    DisableAndUncheck(controls, Key("Check3", c));
    DisableAndUncheck(controls, Key("Check4", c));
  }
  Disable(controls, {"Label8", "Frame14", "Frame13", "Frame12"});
  for (std::string_view group : kOutgoingGroups) {
    controls.SetEnabled(group, false);
    controls.Select(group, std::nullopt);
  }
  Disable(controls, {"Label1", "Label2", "Label3"});
  for (int r = 0; r < 3; ++r) EmptyAndDisable(controls, Key("Text1", r));
}

}  // namespace

void LoadPortCommonSettings(const SettingsImage& image, DialogControls& controls) {
  controls.SetText("Text2", CallerNumberHint());
  controls.SetText("Text3", INumberHint());
  controls.SetText("Text4", INumberAndMessageHint());

  for (int p = 0; p < 3; ++p)
    controls.Select(kCallerGroups[p], IndexFor(image.Int(kCallerEntries[p]), 3));

  constexpr std::array<std::string_view, 3> kNoSubAddress = {"$A6", "$B6", "$N6"};
  constexpr std::array<std::string_view, 3> kGlobal = {"$A5", "$B5", "$N5"};
  for (int c = 0; c < 3; ++c) {
    controls.SetChecked(Key("Check1", c), image.Int(kNoSubAddress[c]) == 0);
    controls.SetChecked(Key("Check2", c), image.Int(kGlobal[c]) == 0);
  }

  LoadThirdINumber(image, controls);
  if (FirmwareReaches(image.RomVersion, kFirmware12))
    LoadINumbers(image, controls);
  else
    GreyINumbers(controls);
}

std::span<const WriterRow> PortCommonWriterRows() { return kRows; }

bool WritePortCommonSettings(const ControlReader& controls, SettingsImage& image,
                             CommandSender& link) {
  return WriteRows(kRows, controls, image, link);
}

HintGroup HintGroupOf(std::string_view key) {
  const std::string_view name = key.substr(0, key.find('('));
  static constexpr std::string_view kCaller[] = {"Frame2",  "Frame4",  "Frame5", "Frame6",
                                                 "Option3", "Option4", "Option5"};
  static constexpr std::string_view kINumber[] = {
      "Frame16", "Option6", "Label1",  "Label2",  "Label9",  "Label3",  "Text1",
      "Label7",  "Label4",  "Label5",  "Label6",  "Check3",  "Check4",  "Check5",
      "Label8",  "Frame14", "Frame13", "Frame12", "Option7", "Option8", "Option9"};
  for (std::string_view n : kCaller) {
    if (n == name) return HintGroup::CallerNumber;
  }
  for (std::string_view n : kINumber) {
    if (n == name) return HintGroup::INumber;
  }
  return HintGroup::Neutral;
}

void PortCommonPointerMoved(std::string_view key, float romVersion, bool dialogActive,
                            DialogControls& controls) {
  if (!dialogActive) return;
  const std::string target = PointerTarget(PortCommonLayout(), controls, std::string(key));
  switch (HintGroupOf(target)) {
    case HintGroup::Neutral:
      ShowHints(controls, false, false, false);
      return;
    case HintGroup::CallerNumber:
      if (FirmwareReaches(romVersion, kFirmware12)) ShowHints(controls, true, false, false);
      return;
    case HintGroup::INumber: {
      const bool withMessage = FirmwareReaches(romVersion, kFirmware15);
      controls.SetVisible(withMessage ? "Text4" : "Text3", true);
      controls.SetVisible("Text2", false);
      return;
    }
  }
}

}  // namespace k58
