/*
 * Builds the control list of the speed dial dialog: a block of rows for each TEL port, then the
 * side buttons. Field names, tops and label numbering come from kSpeedDialPorts, which the
 * dialog's load, clear, check and write code reads as well, so both sides agree on the control
 * keys. The list is built on the first request and reused from then on.
 */
#include "settings/SpeedDialLayout.h"

#include <array>
#include <vector>

#include "settings/TableText.h"

namespace k58 {
namespace {

using enum ControlKind;

constexpr int kClientWidth = kSpeedDialClientWidth;
constexpr int kEntries = kSpeedDialEntries;
// Fields are 18 high on a step of 16, so neighbouring rows share two pixels. TEL1's ten rows end
// at 24 + 16 * 9 + 18 = 186, just above TEL2's first row at 187.
constexpr int kRowStep = 16;
constexpr auto& kPorts = kSpeedDialPorts;
using PortColumns = SpeedDialColumns;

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
      const int top = port.firstTop + kRowStep * i;
      const int number = port.rowNumberBase + i;
      // TEL2's row 3 has its top at 187 + 48 = 235 and the label key "Label1(13)", while its
      // fields are Text3(3) and Text4(3). The specs hold only a view of the key, so KeepText has
      // to own the string.
      const std::string_view numberKey = KeepText(ControlKey("Label1", number));
      label("Label1", number, kFullWidthDigits[i], 68, top + 1, 12, 16);
      field(port.address, i, 80, top, 201, 32, {port.rowLabel, numberKey, "Label2"});
      field(port.subAddress, i, 280, top, 121, 19, {port.rowLabel, numberKey, "Label3"});
    }
  }

  // The last argument must agree with ClearSpeedDials: 1 clears TEL1, 2 clears TEL2, 0 clears
  // both.
  c.push_back(SideButton("Command1", "TEL1ｸﾘｱ", 168, 1));
  c.push_back(SideButton("Command1", "TEL2ｸﾘｱ", 200, 2));
  c.push_back(SideButton("Command1", "全クリア", 232, 0));
  c.push_back(SideButton("Command3", "登録", 272));
  c.push_back(SideButton("Command2", "ｷｬﾝｾﾙ", 312));
  return c;
}

}  // namespace

std::span<const ControlSpec> SpeedDialLayout() {
  static const std::vector<ControlSpec> kLayout = BuildLayout();
  return kLayout;
}

}  // namespace k58
