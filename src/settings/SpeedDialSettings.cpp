/*
 * Lays out, fills, clears, checks and registers the speed dial entries of two TEL ports. The table
 * kPorts ties these steps together: each builds its control keys from it, so an entry means the
 * same fields everywhere. Register names the image entry for a port and index, in loading as in
 * writing. WriteSpeedDials does not check for missing addresses itself, so a caller that wants
 * such entries stopped runs FirstSpeedDialWithoutAddress before it.
 */
#include "settings/SpeedDialSettings.h"

#include <array>
#include <vector>

#include "settings/TableText.h"

namespace k58 {
namespace {

using enum ControlKind;

constexpr int kClientWidth = 563;
constexpr int kClientHeight = 352;
constexpr int kEntries = 10;
constexpr int kRowStep = 16;

// The fields of one port's entries and where its rows start.
struct PortColumns {
  std::string_view address;
  std::string_view subAddress;
  std::string_view rowLabel;  // "ＴＥＬ１" beside the first row
  int firstTop;
  int rowNumberBase;  // index of the row number labels (Label1)
};

// The row labels must match the keys of the Label4 controls that BuildLayout adds with index 0 and
// 1. The base of 10 gives TEL2's digits the keys Label1(10) to Label1(19), clear of TEL1's 0 to 9.
constexpr std::array<PortColumns, 2> kPorts = {{
    {"Text1", "Text2", "Label4(0)", 24, 0},
    {"Text3", "Text4", "Label4(1)", 187, 10},
}};

// The port counts from 0 here but from 1 in the register: port 0, entry 3 gives "&Z13" and port 1,
// entry 9 gives "&Z29".
std::string Register(int port, int entry) {
  return "&Z" + std::to_string(port + 1) + std::to_string(entry);
}

std::vector<ControlSpec> BuildLayout() {
  std::vector<ControlSpec> c;
  auto label = [&](std::string_view name, int index, std::string_view caption, int left, int top,
                   int width, int height) {
    c.push_back({.kind = Label,
                 .name = name,
                 .index = index,
                 .caption = caption,
                 .left = left,
                 .top = top,
                 .width = width,
                 .height = height});
  };
  auto field = [&](std::string_view name, int index, int left, int top, int width, int maxLength,
                   std::array<std::string_view, 3> nameFrom) {
    c.push_back({.kind = TextField,
                 .name = name,
                 .index = index,
                 .left = left,
                 .top = top,
                 .width = width,
                 .height = 18,
                 .flags = kDigits,
                 .maxLength = maxLength,
                 .nameFrom = nameFrom});
  };

  c.push_back({.kind = Line, .name = "Line1", .width = kClientWidth, .height = 2});
  label("Label2", -1, "アドレス", 80, 8, 97, 17);
  label("Label3", -1, "サブアドレス", 280, 8, 121, 17);
  for (int p = 0; p < 2; ++p) {
    const PortColumns& port = kPorts[p];
    label("Label4", p, p == 0 ? "ＴＥＬ１" : "ＴＥＬ２", 20, port.firstTop + 3, 41, 17);
    for (int i = 0; i < kEntries; ++i) {
      // Rows are 16 apart and fields 18 high, so neighbours overlap by 2. TEL1's last row starts
      // at 24 + 144 = 168 and ends at 186, just above TEL2's first at 187.
      const int top = port.firstTop + kRowStep * i;
      const int number = port.rowNumberBase + i;
      // The specs hold only a view of this key, so its text must outlive the loop. KeepText's
      // deque does not move its elements when it grows.
      const std::string_view numberKey = KeepText(ControlKey("Label1", number));
      label("Label1", number, kFullWidthDigits[i], 68, top + 1, 12, 16);
      field(port.address, i, 80, top, 201, 32, {port.rowLabel, numberKey, "Label2"});
      field(port.subAddress, i, 280, top, 121, 19, {port.rowLabel, numberKey, "Label3"});
    }
  }

  // The last argument is the number that ClearSpeedDials takes, so the two must agree.
  c.push_back(SideButton("Command1", "TEL1ｸﾘｱ", 168, 1));
  c.push_back(SideButton("Command1", "TEL2ｸﾘｱ", 200, 2));
  c.push_back(SideButton("Command1", "全クリア", 232, 0));
  c.push_back(SideButton("Command3", "登録", 272));
  c.push_back(SideButton("Command2", "ｷｬﾝｾﾙ", 312));
  return c;
}

constexpr SettingsForm kForm = {"Tan_A",         "短縮ダイヤル（ＴＥＬ１・２共通）",
                                "HELP_TAN",      4,
                                SpeedDialLayout, kClientWidth,
                                kClientHeight,   "Command3",
                                "Command2",      false};

std::string Field(std::string_view name, int entry) { return ControlKey(name, entry); }

void ClearPort(const PortColumns& port, DialogControls& controls) {
  for (int i = 0; i < kEntries; ++i) {
    controls.SetText(Field(port.address, i), "");
    controls.SetText(Field(port.subAddress, i), "");
  }
}

}  // namespace

const SettingsForm& SpeedDialForm() { return kForm; }

std::span<const ControlSpec> SpeedDialLayout() {
  // Built once, because each run of BuildLayout would add its keys to KeepText's store again.
  static const std::vector<ControlSpec> kLayout = BuildLayout();
  return kLayout;
}

void LoadSpeedDials(const SettingsImage& image, DialogControls& controls) {
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kEntries; ++i) {
      const AddressValue& entry = image.Address(Register(p, i));
      controls.SetText(Field(kPorts[p].address, i), entry.address);
      controls.SetText(Field(kPorts[p].subAddress, i), entry.subAddress);
    }
  }
}

void ClearSpeedDials(int button, DialogControls& controls) {
  // Button 0 passes both tests and so clears both ports; a number other than 0, 1 or 2 passes
  // neither and changes nothing.
  if (button == 0 || button == 1) ClearPort(kPorts[0], controls);
  if (button == 0 || button == 2) ClearPort(kPorts[1], controls);
}

std::optional<std::string> FirstSpeedDialWithoutAddress(const ControlReader& controls) {
  for (const PortColumns& port : kPorts) {
    for (int i = 0; i < kEntries; ++i) {
      const std::string address = Field(port.address, i);
      // An entry with both fields empty is simply unused and passes. The texts are compared
      // untrimmed, so a blank counts as content.
      if (controls.Text(address).empty() && !controls.Text(Field(port.subAddress, i)).empty())
        return address;
    }
  }
  return std::nullopt;
}

std::span<const WriterRow> SpeedDialWriterRows() {
  static const std::vector<WriterRow> kRows = [] {
    std::vector<WriterRow> rows;
    for (int p = 0; p < 2; ++p) {
      for (int i = 0; i < kEntries; ++i) {
        // Register and keys are spelt at run time, so they go through KeepText to live as long as
        // the static rows.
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

bool WriteSpeedDials(const ControlReader& controls, SettingsImage& image, CommandSender& link) {
  return WriteRows(SpeedDialWriterRows(), controls, image, link);
}

}  // namespace k58
