/*
 * Builds and runs a dialog with two port frames of ten text fields each, from one table that holds
 * what differs between the ports. The layout is generated from that table, and a single walk over
 * a port's fields pairs each control with its register. Loading, clearing and the writer rows all
 * use this walk, so they agree on fields and order. Layout and rows are built on first use and
 * kept for the life of the program, because callers receive spans into them.
 */
#include "settings/SelfAddressSettings.h"

#include <array>
#include <vector>

#include "image/Firmware.h"
#include "settings/TableText.h"

namespace k58 {
namespace {

using enum ControlKind;

constexpr int kClientWidth = 563;
constexpr int kClientHeight = 352;
constexpr int kSelfAddresses = 8;
constexpr int kSelfAddressTop = 27;
constexpr int kSelfAddressStep = 15;

// One port's frame: its controls and registers.
struct PortFrame {
  std::string_view frame;
  std::string_view caption;
  int top, height;
  std::string_view numberLabel, numberField;
  std::string_view addressLabel, addressField;
  std::string_view subLabel, subField;
  std::string_view clearButton;
  int (*rowNumber)(int i);  // index of the row number label (Label4) of self address i
  std::string_view numberRegister;
  std::string_view addressPrefix;  // "#ZA": + i for self address i, alone for the sub-address
};

// Both frames number their rows with the shared name Label4, so the indexes must not collide: TEL1
// uses 0 to 7 and TEL2 counts down from 15 to 8. With i = 2, for example, TEL2's label has index
// 13.
constexpr std::array<PortFrame, 2> kPorts = {{
    {"Frame1", "ＴＥＬ１", 3, 174, "Label1", "Text1", "Label2", "Text2", "Label3", "Text3",
     "Command4", [](int i) { return i; }, "$A20", "#ZA"},
    {"Frame2", "ＴＥＬ２", 177, 173, "Label7", "Text4", "Label6", "Text5", "Label5", "Text6",
     "Command5", [](int i) { return 15 - i; }, "$B20", "#ZB"},
}};

// Positions of the child controls are relative to the frame, which is why the same offsets serve
// both ports. The frame goes in ahead of the controls that name it as parent.
void AddPortFrame(const PortFrame& port, std::vector<ControlSpec>& c) {
  c.push_back({.kind = Frame,
               .name = port.frame,
               .caption = port.caption,
               .left = 40,
               .top = port.top,
               .width = 321,
               .height = port.height});
  auto label = [&](std::string_view name, int index, std::string_view caption, int left, int top,
                   int width) {
    c.push_back({.kind = Label,
                 .name = name,
                 .index = index,
                 .parent = port.frame,
                 .caption = caption,
                 .left = left,
                 .top = top,
                 .width = width,
                 .height = 17});
  };
  // A text field has no caption of its own, so `nameFrom` points to the frame and labels that name
  // it.
  auto field = [&](std::string_view name, int index, int top, int width, int maxLength,
                   std::array<std::string_view, 3> nameFrom) {
    c.push_back({.kind = TextField,
                 .name = name,
                 .index = index,
                 .parent = port.frame,
                 .left = 96,
                 .top = top,
                 .width = width,
                 .height = 18,
                 .flags = kDigits,
                 .maxLength = maxLength,
                 .nameFrom = nameFrom});
  };
  label(port.numberLabel, -1, "発信電話番号", 12, 12, 81);
  field(port.numberField, -1, 8, 201, 32, {port.frame, port.numberLabel});
  label(port.addressLabel, -1, "自己ｱﾄﾞﾚｽ", 12, 30, 57);
  for (int i = 0; i < kSelfAddresses; ++i) {
    // The last row, i = 7, sits at 27 + 15 * 7 = 132 and ends at 150, just above the sub-address
    // field at 152. One more row or a larger step would run into that field.
    const int top = kSelfAddressTop + kSelfAddressStep * i;
    const int number = port.rowNumber(i);
    label("Label4", number, kFullWidthDigits[i], 80, top, 17);
    // The key is put together here while the spec keeps only a view of it, so the text goes
    // through KeepText to outlive this loop.
    field(port.addressField, i, top, 201, 32,
          {port.frame, port.addressLabel, KeepText(ControlKey("Label4", number))});
  }
  label(port.subLabel, -1, "自己ｻﾌﾞｱﾄﾞﾚｽ", 12, 154, 77);
  field(port.subField, -1, 152, 121, 19, {port.frame, port.subLabel});
  c.push_back({.kind = Button,
               .name = port.clearButton,
               .parent = port.frame,
               .caption = "クリア",
               .left = 240,
               .top = 151,
               .width = 57,
               .height = 18});
}

std::vector<ControlSpec> BuildLayout() {
  std::vector<ControlSpec> c;
  c.push_back({.kind = Line, .name = "Line1", .width = kClientWidth, .height = 2});
  for (const PortFrame& port : kPorts) AddPortFrame(port, c);
  c.push_back({.kind = Label,
               .name = "Label8",
               .caption = "※「メッセージあり情報通知」を設定した場合、発信電話番号と自己アドレスを"
                          "同じにしてください。",
               .left = 372,
               .top = 160,
               .width = 181,
               .height = 57});
  c.push_back(SideButton("Command1", "全クリア", 232));
  c.push_back(SideButton("Command3", "登録", 272));
  c.push_back(SideButton("Command2", "ｷｬﾝｾﾙ", 312));
  return c;
}

constexpr SettingsForm kForm = {"DIAL",
                                "自己アドレス（ＴＥＬ１・２共通）",
                                "HELP_TAN",
                                14,
                                SelfAddressLayout,
                                kClientWidth,
                                kClientHeight,
                                "Command3",
                                "Command2",
                                false};

// The number is zero-based: i = 3 of TEL1 gives "#ZA3".
std::string AddressRegister(const PortFrame& port, int i) {
  return std::string(port.addressPrefix) + std::to_string(i);
}

// A port's fields with their registers, in the order they are filled and sent.
template <typename Visit>
void ForEachField(const PortFrame& port, Visit visit) {
  // The strings passed to `visit` are temporaries, so a visitor that stores a view must keep the
  // text itself. The order here becomes the order of the writer rows: number, addresses 0 to 7,
  // sub-address.
  visit(std::string(port.numberField), std::string(port.numberRegister));
  for (int i = 0; i < kSelfAddresses; ++i)
    visit(ControlKey(port.addressField, i), AddressRegister(port, i));
  visit(std::string(port.subField), std::string(port.addressPrefix));
}

}  // namespace

const SettingsForm& SelfAddressForm() { return kForm; }

std::span<const ControlSpec> SelfAddressLayout() {
  static const std::vector<ControlSpec> kLayout = BuildLayout();
  return kLayout;
}

void LoadSelfAddresses(const SettingsImage& image, DialogControls& controls) {
  if (!FirmwareReaches(image.RomVersion, kFirmware15)) controls.SetEnabled("Label8", false);
  for (const PortFrame& port : kPorts) {
    ForEachField(port, [&](const std::string& field, const std::string& reg) {
      controls.SetText(field, image.Text(reg));
    });
  }
}

void ClearSelfAddresses(std::string_view button, DialogControls& controls) {
  for (const PortFrame& port : kPorts) {
    // Command1 passes for both ports, a port's own button for that port alone, and an unknown key
    // changes nothing.
    if (button != "Command1" && button != port.clearButton) continue;
    ForEachField(
        port, [&](const std::string& field, const std::string&) { controls.SetText(field, ""); });
  }
}

std::span<const WriterRow> SelfAddressWriterRows() {
  static const std::vector<WriterRow> kRows = [] {
    std::vector<WriterRow> rows;
    for (const PortFrame& port : kPorts) {
      ForEachField(port, [&](const std::string& field, const std::string& reg) {
        // `field` and `reg` end with the visit, but the rows are static and hold views, so both go
        // through KeepText.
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
