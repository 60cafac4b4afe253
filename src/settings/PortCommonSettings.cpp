/*
 * Carries the port common settings between a settings image and the dialog's controls, and decides
 * which hint box the pointer brings up. Loading fills the controls and greys what the firmware
 * lacks. Writing runs a table of rows, built once, whose order is the order of storing and
 * sending. The greying done by the load matters to the write, since a disabled number field ends
 * the run and an unchecked box counts as 0. Both directions take control and entry names from
 * kPortCommon, which keeps each pair together.
 */
#include "settings/PortCommonSettings.h"

#include <array>
#include <optional>
#include <vector>

#include "image/Firmware.h"
#include "settings/ControlValues.h"
#include "settings/TableText.h"

namespace k58 {
namespace {

constexpr const PortCommonNames& n = kPortCommon;
constexpr auto& kOutgoingGroups = n.outgoingGroups;

std::string Key(std::string_view name, int index) { return ControlKey(name, index); }

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    // The break goes before a line, and only once there is text, so "a" and "b" give "a\r\nb" with
    // no break at the end.
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

// The lines are broken by hand, even inside a word, so a change of wording means breaking the
// paragraph anew.
const std::string kCallerParagraph =
    Lines({"◆ 発信者番号通知を「通知しない」、「通", "知する」に設定し、ｉ・ナンバーを「使用する",
           "」にした場合、必ず自己アドレスの発信電", "話番号を入力してください｡"});
const std::string kINumberParagraph =
    Lines({"◆ ｉ・ナンバーを「使用しない」に設定した", "場合は、以降の ｉ・ナンバー電話番号、",
           " ｉ・ナンバー着信設定、発信ポート番号指", "定の設定は不要です｡"});
const std::string kMessageParagraph =
    Lines({"◆「メッセージあり情報通知」を設定した場", "合､発信時に通知する番号と着信する番",
           "号を同じにしてください｡"});

// Filled by position, so the values must keep the order of SettingsForm's members. The layout goes
// in as a function and is not built here.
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
  // A selection on another button of the group is kept; only one on the greyed button is cleared.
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
  // Starts from 0 and not from the stored value, so the result is 0 to 7 and higher bits are not
  // carried over. With i-numbers 1 and 3 checked, the value is 1 | 4 = 5.
  int value = 0;
  for (int bit = 0; bit < 3; ++bit) {
    if (controls.Checked(Key(n.rowChecks[bit], Column))) value |= 1 << bit;
  }
  image.Int(n.incomingEntries[Column]) = static_cast<std::int16_t>(value);
}

// Button index to stored value: the button of i-number 2 has index 1 and is stored as 2.
// LoadINumbers passes a matching 1 to IndexFor, so both have to change together.
constexpr int kOutgoingValues[] = {1, 2, 3};

using StoreColumn = void (*)(const ControlReader&, SettingsImage&);
// A plain function pointer cannot carry a column number, so each column gets its own instance of
// the template.
constexpr StoreColumn kStoreIncoming[] = {StoreIncoming<0>, StoreIncoming<1>, StoreIncoming<2>};

std::vector<WriterRow> BuildRows() {
  using enum RowSource;
  std::vector<WriterRow> rows;
  // All three caller number entries are stored before the first command.
  for (int p = 0; p < 3; ++p) {
    // Form None makes no command line; these rows only put the selection into the image, and the
    // Direct rows below send it.
    rows.push_back({.reg = n.callerEntries[p],
                    .source = Option,
                    .control = n.callerGroups[p],
                    .form = CommandForm::None});
  }
  // callerEntries holds C1, C2, C0, so the order 2, 0, 1 sends C0, C1, C2. These rows name no
  // control, since the values are already stored.
  for (int p : {2, 0, 1}) rows.push_back({.reg = n.callerEntries[p], .form = CommandForm::Direct});
  for (const auto& [boxes, entries] :
       {std::pair{n.noSubAddress, n.noSubAddressEntries}, std::pair{n.global, n.globalEntries}}) {
    for (int c = 0; c < 3; ++c) {
      // The inversion is the counterpart of the == 0 test in LoadPortCommonSettings: a checked box
      // is written as 0. Key returns a temporary string while the row lives on, hence KeepText.
      rows.push_back({.reg = entries[c],
                      .source = Check,
                      .control = KeepText(Key(boxes, c)),
                      .inverted = true});
    }
  }
  // Everything i-number comes with firmware 1.2.
  rows.push_back(RowFor(n.iNumber, {.source = Option, .gate = kFirmware12}));
  for (int c = 0; c < 3; ++c) {
    // One entry collects three check boxes, which no single control can supply, so the row brings
    // its own store function.
    rows.push_back({.reg = n.incomingEntries[c],
                    .source = Custom,
                    .gate = kFirmware12,
                    .store = kStoreIncoming[c]});
  }
  for (int c = 0; c < 3; ++c) {
    rows.push_back({.reg = n.outgoingEntries[c],
                    .source = Option,
                    .control = n.outgoingGroups[c],
                    .gate = kFirmware12,
                    .values = kOutgoingValues});
  }
  // The numbers end at the first greyed field: i-number 3 before 1.4.
  for (int r = 0; r < 3; ++r) {
    // These rows must stay last: a greyed field ends the whole run, so a row placed after them
    // would go unwritten along with the missing number.
    rows.push_back({.reg = n.numberEntries[r],
                    .source = Text,
                    .control = KeepText(Key(n.numbers, r)),
                    .gate = kFirmware12,
                    .endWhenDisabled = true});
  }
  return rows;
}

const std::vector<WriterRow>& Rows() {
  // Built once and never changed. A restore plan keeps pointers to writer rows, so their addresses
  // have to stay the same.
  static const std::vector<WriterRow> kRows = BuildRows();
  return kRows;
}

void ShowHints(DialogControls& controls, bool caller, bool iNumber, bool message) {
  // Sets all three boxes each time, so a hint passed as false disappears.
  controls.SetVisible(n.callerHint, caller);
  controls.SetVisible(n.iNumberHint, iNumber);
  controls.SetVisible(n.messageHint, message);
}

}  // namespace

const SettingsForm& PortCommonForm() { return kForm; }

std::string CallerNumberHint() { return kCallerParagraph; }
// The texts build on each other and have 4, 8 and 11 lines; their boxes in the layout grow with
// them (57, 105 and 143 high). A longer text needs a higher box there.
std::string INumberHint() { return kINumberParagraph + "\r\n" + kCallerParagraph; }
std::string INumberAndMessageHint() { return INumberHint() + "\r\n" + kMessageParagraph; }

namespace {

// The third i-number and its column came with firmware 1.4.
void LoadThirdINumber(const SettingsImage& image, DialogControls& controls) {
  // Only the check boxes and the number of row 3 are filled here. The third outgoing button needs
  // nothing, as LoadINumbers sets the selection of each group.
  if (FirmwareReaches(image.RomVersion, kFirmware14)) {
    for (int c = 0; c < 3; ++c)
      controls.SetChecked(Key(n.rowChecks[2], c), image.Int(n.incomingEntries[c]) & 4);
    controls.SetText(Key(n.numbers, 2), image.Text(n.numberEntries[2]));
    return;
  }
  controls.SetEnabled("Label9", false);
  EmptyAndDisable(controls, Key(n.numbers, 2));
  for (int c = 0; c < 3; ++c) DisableAndUncheck(controls, Key(n.rowChecks[2], c));
  // Index 2 is the button of i-number 3 in each port's group; the other two buttons stay usable.
  for (std::string_view group : kOutgoingGroups) DisableAndDeselectOption(controls, group, 2);
}

void LoadINumbers(const SettingsImage& image, DialogControls& controls) {
  controls.Select(n.iNumber.control, IndexFor(image.Int(n.iNumber.reg), 2));
  for (int c = 0; c < 3; ++c) {
    // The reverse of StoreIncoming for rows 1 and 2: a value of 5 checks row 1 and leaves row 2
    // clear. Bit 2 belongs to LoadThirdINumber.
    const int value = image.Int(n.incomingEntries[c]);
    controls.SetChecked(Key(n.rowChecks[0], c), value & 1);
    controls.SetChecked(Key(n.rowChecks[1], c), value & 2);
    // Stored values start at 1, so 1 selects index 0 and 3 selects index 2. A value outside 1 to 3
    // leaves the group without a selection.
    controls.Select(kOutgoingGroups[c], IndexFor(image.Int(n.outgoingEntries[c]), 3, 1));
  }
  for (int r = 0; r < 2; ++r) controls.SetText(Key(n.numbers, r), image.Text(n.numberEntries[r]));
}

// Before firmware 1.2 the whole i-number frame is greyed and empty.
void GreyINumbers(DialogControls& controls) {
  // Label9 and the check boxes of row 3 are not handled here. LoadThirdINumber has greyed them by
  // then, because a version below 1.2 is below 1.4 too.
  controls.SetEnabled(n.iNumberFrame, false);
  controls.SetEnabled(n.iNumber.control, false);
  controls.Select(n.iNumber.control, std::nullopt);
  Disable(controls, {"Label4", "Label5", "Label6", "Label7"});
  for (int c = 0; c < 3; ++c) {
    DisableAndUncheck(controls, Key(n.rowChecks[0], c));
    DisableAndUncheck(controls, Key(n.rowChecks[1], c));
  }
  Disable(controls, {"Label8", "Frame14", "Frame13", "Frame12"});
  for (std::string_view group : kOutgoingGroups) {
    // The bare group name, without an index, addresses all buttons of the group at once.
    controls.SetEnabled(group, false);
    controls.Select(group, std::nullopt);
  }
  Disable(controls, {"Label1", "Label2", "Label3"});
  for (int r = 0; r < 3; ++r) EmptyAndDisable(controls, Key(n.numbers, r));
}

}  // namespace

void LoadPortCommonSettings(const SettingsImage& image, DialogControls& controls) {
  // The texts are set once per load, whatever the firmware; afterwards only the visibility of the
  // boxes changes.
  controls.SetText(n.callerHint, CallerNumberHint());
  controls.SetText(n.iNumberHint, INumberHint());
  controls.SetText(n.messageHint, INumberAndMessageHint());

  for (int p = 0; p < 3; ++p)
    controls.Select(n.callerGroups[p], IndexFor(image.Int(n.callerEntries[p]), 3));

  for (int c = 0; c < 3; ++c) {
    controls.SetChecked(Key(n.noSubAddress, c), image.Int(n.noSubAddressEntries[c]) == 0);
    controls.SetChecked(Key(n.global, c), image.Int(n.globalEntries[c]) == 0);
  }

  // Runs for every version, ahead of the choice below, because GreyINumbers leaves part of the
  // third row to it.
  LoadThirdINumber(image, controls);
  if (FirmwareReaches(image.RomVersion, kFirmware12))
    LoadINumbers(image, controls);
  else
    GreyINumbers(controls);
}

std::span<const WriterRow> PortCommonWriterRows() { return Rows(); }

bool WritePortCommonSettings(const ControlReader& controls, SettingsImage& image,
                             CommandSender& link) {
  return WriteRows(Rows(), controls, image, link);
}

HintGroup HintGroupOf(std::string_view key) {
  // Cuts the index off an array element's key: "Check3(1)" becomes "Check3". Without a bracket,
  // find returns npos and the whole key stays. An empty key matches no list and is Neutral.
  const std::string_view name = key.substr(0, key.find('('));
  static constexpr std::string_view kCaller[] = {"Frame2",  "Frame4",  "Frame5", "Frame6",
                                                 "Option3", "Option4", "Option5"};
  // Names are spelled out here and not taken from the layout, so a control added to the i-number
  // frame must be added to this list or it counts as Neutral.
  static constexpr std::string_view kINumber[] = {
      "Frame16", "Option6", "Label1",  "Label2",  "Label9",  "Label3",  "Text1",
      "Label7",  "Label4",  "Label5",  "Label6",  "Check3",  "Check4",  "Check5",
      "Label8",  "Frame14", "Frame13", "Frame12", "Option7", "Option8", "Option9"};
  // This n is the listed name and hides the file's alias for kPortCommon.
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
  // A greyed control gives way to its container: the third number field on firmware 1.3 resolves
  // to Frame16, which still belongs to the i-number group.
  const std::string target = PointerTarget(PortCommonLayout(), controls, std::string(key));
  switch (HintGroupOf(target)) {
    case HintGroup::Neutral:
      ShowHints(controls, false, false, false);
      return;
    case HintGroup::CallerNumber:
      // The caller hint speaks of i-numbers, which firmware before 1.2 lacks. On such a version
      // the boxes are left as they are.
      if (FirmwareReaches(romVersion, kFirmware12)) ShowHints(controls, true, false, false);
      return;
    case HintGroup::INumber: {
      const bool withMessage = FirmwareReaches(romVersion, kFirmware15);
      // The i-number box not picked here needs no hiding: for a given version this branch picks
      // the same one each time, and no other branch shows either.
      controls.SetVisible(withMessage ? n.messageHint : n.iNumberHint, true);
      controls.SetVisible(n.callerHint, false);
      return;
    }
  }
}

}  // namespace k58
