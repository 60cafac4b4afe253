/*
 * Builds the control list of the self address dialog: a frame for each port, a note and the side
 * buttons. SelfAddressLayout runs BuildLayout on its first call, and that calls AddPortFrame once
 * for each entry of the port table. The two frames share one pattern and differ only in what their
 * table entries hold.
 */
#include "settings/SelfAddressLayout.h"

#include <array>
#include <vector>

#include "settings/TableText.h"

namespace k58 {
namespace {

using enum ControlKind;

constexpr int kClientWidth = kSelfAddressClientWidth;
constexpr int kSelfAddresses = kSelfAddressCount;
constexpr int kSelfAddressTop = 27;
constexpr int kSelfAddressStep = 15;
using PortFrame = SelfAddressPort;
constexpr auto& kPorts = kSelfAddressPorts;

// The frame goes in before its contents, and its name becomes their parent. The contents get the
// same coordinates for either port, so those count from the frame's corner, not the dialog's.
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
  // Both frames use the name Label4, so rowNumber keeps the indexes apart: 0 to 7 in the first, 15
  // down to 8 in the second. For i = 2 in the second, top is 27 + 15 * 2 = 57, the label index is
  // 13 and the field index stays 2.
  for (int i = 0; i < kSelfAddresses; ++i) {
    const int top = kSelfAddressTop + kSelfAddressStep * i;
    const int number = port.rowNumber(i);
    label("Label4", number, kFullWidthDigits[i], 80, top, 17);
    // The composed key is a temporary string but nameFrom holds views, so KeepText must give it
    // storage that outlasts this call.
    field(port.addressField, i, top, 201, 32,
          {port.frame, port.addressLabel, KeepText(ControlKey("Label4", number))});
  }
  // The last address row starts at 132 and is 18 high, so it ends at 150, just above the
  // sub-address field at 152. One more address would run into it.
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

}  // namespace

std::span<const ControlSpec> SelfAddressLayout() {
  // Built once and not changed afterwards, so spans handed out earlier stay valid.
  static const std::vector<ControlSpec> kLayout = BuildLayout();
  return kLayout;
}

}  // namespace k58
