#include "settings/TelPortSettings.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "settings/TelPortLayout.h"

namespace k58 {
namespace {

// Indexed by port - 1. Both ports share the layout and the button names and differ in form name,
// title and help key.
constexpr SettingsForm kForms[] = {
    {"Ana_A", "ＴＥＬ１ポート設定", "HELP_ANA_A", 3, TelPortLayout, kTelPortClientWidth,
     kTelPortClientHeight, "Command1", "Command2", true},
    {"Ana_B", "ＴＥＬ２ポート設定", "HELP_ANA_B", 3, TelPortLayout, kTelPortClientWidth,
     kTelPortClientHeight, "Command1", "Command2", true},
};

using Names = std::initializer_list<std::string_view>;
// Each list names the frames as well as the option groups inside them, so that a block is greyed
// or enabled as a whole.
const Names kCallWaitingDisplayGroup = {"Frame18", "Frame19", "Frame20", "Option15", "Option16"};
const Names kNameDisplayGroup = {"Frame23", "Frame24", "Option18"};
const Names kDialInGroup = {"Frame13", "Frame8", "Option5", "Frame14", "Option14"};
const Names kMessageGroup = {"Frame21", "Option17", "Frame22", "Label2"};

consteval const TelPortRow* Row(std::string_view group) { return TelPortRowNamed(group); }

// The groups Load selects first, in its order; the order has no visible
// effect but keeps Load readable against the form.
constexpr const TelPortRow* kUngatedLoadOrder[] = {
    Row("Option9"), Row("Option6"),  Row("Option19"), Row("Option1"),  Row("Option2"),
    Row("Option3"), Row("Option5"),  Row("Option8"),  Row("Option11"), Row("Option14"),
    Row("Option7"), Row("Option10"), Row("Option4"),  Row("Option12")};

void SetEnabled(DialogControls& controls, Names names, bool enabled) {
  for (std::string_view name : names) controls.SetEnabled(name, enabled);
}

// Clearing a selection does not lose the setting: a group without one leaves its entry in the
// image as it was when the user registers.
void Deselect(DialogControls& controls, Names groups) {
  for (std::string_view group : groups) controls.Select(group, std::nullopt);
}

void SelectFromEntry(DialogControls& controls, const SettingsImage& image, int port,
                     const TelPortRow* row) {
  controls.Select(row->group,
                  OptionForValue(*row, image.Int(PortRegister(row->tel1Register, port))));
}

// Caller number notification counts as on only when "する" is selected; with
// neither option selected the dependent groups are greyed as for "しない".
bool CallerIdOn(const DialogControls& controls) { return controls.Selected("Option3") == 1; }

// Called only for the exception that a port other than 1 or 2 raises; the form is not used.
void RequireTelPort(int port) { TelPortFormOf(port); }

}  // namespace

const SettingsForm& TelPortFormOf(int port) {
  if (port != 1 && port != 2)
    throw std::invalid_argument("not a TEL port: " + std::to_string(port));
  return kForms[port - 1];
}

const TelPortRow* TelPortRowOf(std::string_view group) {
  for (const TelPortRow& row : kTelPortRows) {
    if (row.group == group) return &row;
  }
  return nullptr;
}

// For the inverted Option2 with its two buttons, value 0 gives option 1 and value 1 gives option
// 0, while 2 gives none.
std::optional<int> OptionForValue(const TelPortRow& row, std::int16_t value) {
  if (value < 0 || value >= row.options) return std::nullopt;
  return row.inverted ? row.options - 1 - value : value;
}

// The reverse of OptionForValue, but without a range check: the option has to lie between 0 and
// options - 1.
std::int16_t ValueForOption(const TelPortRow& row, int option) {
  return static_cast<std::int16_t>(row.inverted ? row.options - 1 - option : option);
}

std::span<const WriterRow> TelPortWriterRows(int port) {
  RequireTelPort(port);
  // Values by option number, the same mapping as ValueForOption for two buttons. It is enough
  // because Option2, the only inverted row, has two; an inverted row with three would need its own
  // list.
  static constexpr int kInverted[] = {1, 0};
  static const auto kRows = [] {
    // A deque because adding at its end leaves the earlier strings in place, so what the rows hold
    // of them stays valid; a vector would move them as it grows.
    static std::deque<std::string> registers;  // the rows' names live as long as the tables
    std::array<std::vector<WriterRow>, 2> rows;
    for (int p : {1, 2}) {
      // The rows keep the order of kTelPortRows, and TelPortCommand relies on that to find a
      // writer row by index.
      for (const TelPortRow& row : kTelPortRows) {
        const std::string& reg = registers.emplace_back(PortRegister(row.tel1Register, p));
        WriterRow writer{.reg = reg, .source = RowSource::Option, .control = row.group};
        writer.form = row.valueAfterRegister ? CommandForm::Direct : CommandForm::Equals;
        writer.gate = row.gate;
        if (row.inverted) writer.values = kInverted;
        rows[p - 1].push_back(writer);
      }
    }
    return rows;
  }();
  return kRows[port - 1];
}

std::string TelPortCommand(const TelPortRow& row, int port, std::int16_t value) {
  const std::span<const WriterRow> rows = TelPortWriterRows(port);
  // Compares addresses, not contents, so the row has to be an element of kTelPortRows itself; a
  // copy of one is refused with an exception.
  const auto at = std::find_if(kTelPortRows.begin(), kTelPortRows.end(),
                               [&](const TelPortRow& r) { return &r == &row; });
  if (at == kTelPortRows.end()) throw std::logic_error("not a TEL port row");
  const WriterRow& writer = rows[at - kTelPortRows.begin()];
  // RowCommand takes the value from an image, so a scratch one carries it. The value is the
  // register's own, not an option number: for Option2, 0 is sent as 0.
  SettingsImage image;
  image.Int(writer.reg) = value;
  return RowCommand(writer, image);
}

bool WriteTelPortSettings(int port, const ControlReader& groups, SettingsImage& image,
                          CommandSender& link) {
  return WriteRows(TelPortWriterRows(port), groups, image, link);
}

void LoadTelPortSettings(int port, const SettingsImage& image, DialogControls& controls) {
  const float rom = image.RomVersion;
  RequireTelPort(port);
  for (const TelPortRow* row : kUngatedLoadOrder) SelectFromEntry(controls, image, port, row);

  if (!FirmwareReaches(rom, kFirmware11)) {
    SetEnabled(controls, {"Frame6", "Option13"}, false);
    Deselect(controls, {"Option13"});
  } else {
    SelectFromEntry(controls, image, port, Row("Option13"));
  }

  if (!FirmwareReaches(rom, kFirmware13)) {
    SetEnabled(controls, kCallWaitingDisplayGroup, false);
    Deselect(controls, {"Option15", "Option16"});
    controls.SetEnabled("Label3", false);
  } else {
    SetEnabled(controls, kCallWaitingDisplayGroup, CallerIdOn(controls));
    SelectFromEntry(controls, image, port, Row("Option15"));
    SelectFromEntry(controls, image, port, Row("Option16"));
  }

  if (!FirmwareReaches(rom, kFirmware15)) {
    Deselect(controls, {"Option17"});
    controls.SetEnabled("Option17", false);
  } else {
    SelectFromEntry(controls, image, port, Row("Option17"));
    controls.SetText("Label2", image.Text(PortRegister("$A20", port)));
  }

  if (!FirmwareReaches(rom, kFirmware16)) {
    SetEnabled(controls, kNameDisplayGroup, false);
    Deselect(controls, {"Option18"});
  } else {
    SetEnabled(controls, kNameDisplayGroup, CallerIdOn(controls));
    SelectFromEntry(controls, image, port, Row("Option18"));
  }

  ApplyDialInExclusion(rom, controls);
}

void ApplyCallerIdRule(float romVersion, DialogControls& controls) {
  const bool on = CallerIdOn(controls);
  // Tested from the newest firmware down, since 1.6 also reaches 1.3. With 1.5 and Option3 on, the
  // call-waiting groups are enabled while the name group is greyed and cleared.
  if (FirmwareReaches(romVersion, kFirmware16)) {
    SetEnabled(controls, kCallWaitingDisplayGroup, on);
    SetEnabled(controls, kNameDisplayGroup, on);
  } else if (FirmwareReaches(romVersion, kFirmware13)) {
    SetEnabled(controls, kCallWaitingDisplayGroup, on);
    SetEnabled(controls, kNameDisplayGroup, false);
    Deselect(controls, {"Option18"});
  } else {
    SetEnabled(controls, kCallWaitingDisplayGroup, false);
    SetEnabled(controls, kNameDisplayGroup, false);
    Deselect(controls, {"Option15", "Option16", "Option18"});
  }
}

void ApplyDialInExclusion(float romVersion, DialogControls& controls) {
  if (!FirmwareReaches(romVersion, kFirmware15)) {
    SetEnabled(controls, {"Frame21", "Frame22", "Label2", "Label1"}, false);
    Deselect(controls, {"Option17"});
    controls.SetEnabled("Option17", false);
    return;
  }
  const std::optional<int> message = controls.Selected("Option17");
  // Message notification wins when the entries have both settings on: the dial-in block is greyed
  // but keeps its selection, and it is enabled again once Option17 goes to 0.
  if (message == 1) {
    SetEnabled(controls, kDialInGroup, false);
    SetEnabled(controls, kMessageGroup, true);
  } else if (controls.Selected("Option5") == 1 && message == 0) {
    // Needs an explicit 0 in Option17. If its entry held 2, no option would be selected and both
    // blocks would stay enabled, so the user can still choose.
    SetEnabled(controls, kMessageGroup, false);
    SetEnabled(controls, kDialInGroup, true);
  } else {
    SetEnabled(controls, kDialInGroup, true);
    SetEnabled(controls, kMessageGroup, true);
  }
}

// Both rules derive the state from the current selections and not from the click itself, so
// running one twice changes nothing more. Clicks on other groups have no effect here.
void TelPortOptionClicked(std::string_view group, float romVersion, DialogControls& controls) {
  if (group == "Option3") {
    ApplyCallerIdRule(romVersion, controls);
  } else if (group == "Option5" || group == "Option17") {
    ApplyDialInExclusion(romVersion, controls);
  }
}

}  // namespace k58
