/*
 * Builds the list of controls for the port common settings dialog once and hands out a view of it.
 * BuildLayout passes one vector through the helpers, and each appends its controls at its end. A
 * control names its parent by string and is placed relative to that parent, so moving a frame
 * moves what lies in it. The order of the calls matters twice: a container comes before its
 * contents, and the hints come last. Names that the load and write code needs too come from
 * kPortCommon.
 */
#include "settings/PortCommonLayout.h"

#include <array>
#include <utility>
#include <vector>

namespace k58 {
namespace {

using enum ControlKind;

constexpr const PortCommonNames& n = kPortCommon;
constexpr auto& kOutgoingGroups = n.outgoingGroups;
constexpr auto& kCallerGroups = n.callerGroups;
constexpr auto& kRowChecks = n.rowChecks;
constexpr int kClientWidth = kPortCommonClientWidth;

// The i-number grid: its column headings and outgoing frames (TEL1, TEL2,
// data), its row labels (i-number 1 to 3).
constexpr std::array<std::string_view, 3> kColumnLabels = {"Label4", "Label5", "Label6"};
constexpr std::array<std::string_view, 3> kColumnCaptions = {"TEL1", "TEL2", "ﾃﾞｰﾀ"};
// The frame numbers fall as the column rises: TEL1 is Frame14, data is Frame12. The order must
// match kOutgoingGroups, because AddINumberGrid puts group col into frame col.
constexpr std::array<std::string_view, 3> kOutgoingFrames = {"Frame14", "Frame13", "Frame12"};
// The third row is Label9; Label3 is the heading over the number fields.
constexpr std::array<std::string_view, 3> kRowLabels = {"Label1", "Label2", "Label9"};
constexpr std::array<std::string_view, 3> kRowCaptions = {
    "ｉ・ナンバー情報１", "ｉ・ナンバー情報２", "ｉ・ナンバー情報３"};

// Caller number notification: one frame per port, "する" on top.
void AddCallerFrames(std::vector<ControlSpec>& c) {
  c.push_back({.kind = Frame,
               .name = "Frame2",
               .caption = "発信者番号通知",
               .left = 8,
               .top = 8,
               .width = 201,
               .height = 209});
  constexpr std::array<std::string_view, 3> kPortFrames = {"Frame4", "Frame5", "Frame6"};
  constexpr std::array<std::string_view, 3> kPortCaptions = {"ＴＥＬ１ポート", "ＴＥＬ２ポート",
                                                             "データポート"};
  // Listed as they stand on screen, top down, which is not the order of the numbers (1, 0, 2).
  // Each number must stay with its caption if the list is rearranged.
  constexpr std::array<std::pair<int, std::string_view>, 3> kCallerOptions = {
      {{1, "発信者番号通知する"}, {0, "発信者番号通知しない"}, {2, "ＱＮＴ回線申込内容に従う"}}};
  for (int p = 0; p < 3; ++p) {
    // Tops are 12, 75 and 138; the last frame ends at 200, inside the 209 of Frame2.
    c.push_back({.kind = Frame,
                 .name = kPortFrames[p],
                 .parent = "Frame2",
                 .caption = kPortCaptions[p],
                 .left = 8,
                 .top = 12 + 63 * p,
                 .width = 185,
                 .height = 62});
    StackOptions(c, kCallerGroups[p], kPortFrames[p], 8, 172, kCallerOptions, 13);
  }
}

// Incoming without sub-address, global incoming: a check box per port.
void AddIncomingFrames(std::vector<ControlSpec>& c) {
  constexpr std::array<std::string_view, 3> kIncomingCaptions = {
      "ＴＥＬ１ポート着信する", "ＴＥＬ２ポート着信する", "データポート着信する"};
  // The order is tied to the choice of name below: entry 0 holds the noSubAddress boxes, entry 1
  // the global ones.
  const std::array<std::pair<std::string_view, std::string_view>, 2> kCheckFrames = {
      {{"Frame1", "サブアドレスなし着信選択"}, {"Frame7", "グローバル着信選択"}}};
  for (int f = 0; f < 2; ++f) {
    const auto& [frame, caption] = kCheckFrames[f];
    c.push_back({.kind = Frame,
                 .name = frame,
                 .caption = caption,
                 .left = 216,
                 .top = 8 + 80 * f,
                 .width = 201,
                 .height = 73});
    for (int i = 0; i < 3; ++i) {
      // The index is the port (0 TEL1, 1 TEL2, 2 data), the same index that picks the port's entry
      // when loading and writing.
      c.push_back({.kind = CheckBox,
                   .name = f == 0 ? n.noSubAddress : n.global,
                   .index = i,
                   .parent = frame,
                   .caption = kIncomingCaptions[i],
                   .left = 8,
                   .top = 14 + 18 * i,
                   .width = 185,
                   .height = 17});
    }
  }
}

// The i-number frame: use, then a grid of one row per i-number.
void AddINumberFrame(std::vector<ControlSpec>& c) {
  c.push_back({.kind = Frame,
               .name = n.iNumberFrame,
               .caption = "ｉ・ナンバー",
               .left = 8,
               .top = 224,
               .width = 481,
               .height = 121});
  constexpr std::string_view kUseOptions[] = {"使用しない", "使用する"};
  StackOptions(c, n.iNumber.control, n.iNumberFrame, 8, 96, kUseOptions);
  c.push_back({.kind = Label,
               .name = "Label3",
               .parent = n.iNumberFrame,
               .caption = "ｉ・ナンバー電話番号",
               .left = 120,
               .top = 46,
               .width = 148,
               .height = 14});
  c.push_back({.kind = Label,
               .name = "Label7",
               .parent = n.iNumberFrame,
               .caption = "ｉ・ナンバー着信設定",
               .left = 266,
               .top = 28,
               .width = 108,
               .height = 14});
  for (int col = 0; col < 3; ++col) {
    // Headings start at 272, 304 and 336. The check boxes of the grid start 8 further right with
    // the same step of 32, so a change of step has to be made in both places.
    c.push_back({.kind = Label,
                 .name = kColumnLabels[col],
                 .parent = n.iNumberFrame,
                 .caption = kColumnCaptions[col],
                 .left = 272 + 32 * col,
                 .top = 46,
                 .width = 34,
                 .height = 14});
  }
  c.push_back({.kind = Label,
               .name = "Label8",
               .parent = n.iNumberFrame,
               .caption = "発信ポート番号指定",
               .left = 372,
               .top = 12,
               .width = 106,
               .height = 14});
  for (int col = 0; col < 3; ++col) {
    // One frame per port holds three buttons, one per i-number, so a port calls from a single
    // i-number. The frames start at 374, 409 and 444, and the last ends at 478 of the 481
    // available.
    c.push_back({.kind = Frame,
                 .name = kOutgoingFrames[col],
                 .parent = n.iNumberFrame,
                 .caption = kColumnCaptions[col],
                 .left = 374 + 35 * col,
                 .top = 28,
                 .width = 34,
                 .height = 89});
  }
}

// One row per i-number: its number, the ports it rings, the port it calls from.
void AddINumberGrid(std::vector<ControlSpec>& c) {
  for (int row = 0; row < 3; ++row) {
    // Measured inside the i-number frame: 64, 82 and 100. The last row of boxes ends at 116,
    // within the frame's height of 121.
    const int top = 64 + 18 * row;
    c.push_back({.kind = Label,
                 .name = kRowLabels[row],
                 .parent = n.iNumberFrame,
                 .caption = kRowCaptions[row],
                 .left = 8,
                 .top = top + 1,
                 .width = 110,
                 .height = 14});
    // A field is as high as the row step, 18, so the three touch without a gap. It has no caption,
    // so nameFrom points to the row label and the column heading instead.
    c.push_back({.kind = TextField,
                 .name = n.numbers,
                 .index = row,
                 .parent = n.iNumberFrame,
                 .left = 120,
                 .top = top - 1,
                 .width = 144,
                 .height = 18,
                 .flags = kDigits,
                 .maxLength = 20,
                 .nameFrom = {kRowLabels[row], "Label3"}});
    for (int col = 0; col < 3; ++col) {
      // Here the name goes by row and the index by column; the option buttons below have it the
      // other way round. Mixing the two up would swap i-numbers and ports.
      c.push_back({.kind = CheckBox,
                   .name = kRowChecks[row],
                   .index = col,
                   .parent = n.iNumberFrame,
                   .left = 280 + 32 * col,
                   .top = top,
                   .width = 16,
                   .height = 16,
                   .nameFrom = {kRowLabels[row], "Label7", kColumnLabels[col]}});
    }
    for (int col = 0; col < 3; ++col) {
      // The parent frame starts at 28, so 28 is taken off to keep the button level with its row:
      // row 0 sits at 36 in its frame, which is 64 in the i-number frame. A left of 9 centres 16
      // in a width of 34.
      c.push_back({.kind = OptionButton,
                   .name = kOutgoingGroups[col],
                   .index = row,
                   .parent = kOutgoingFrames[col],
                   .left = 9,
                   .top = top - 28,
                   .width = 16,
                   .height = 16,
                   .nameFrom = {kRowLabels[row], "Label8", kOutgoingFrames[col]}});
    }
  }
}

// The hints lie over the right-hand column, above everything there.
void AddHints(std::vector<ControlSpec>& c) {
  // The boxes start hidden, and PortCommonPointerMoved shows them. The i-number hint (116 to 221)
  // lies within the span of the message hint (80 to 223), so the two are not meant to show
  // together. All end above 224, where the i-number frame begins, so they leave that frame
  // uncovered.
  constexpr unsigned kHint = kReadOnly | kMultiLine | kHidden;
  c.push_back({.kind = TextField,
               .name = n.callerHint,
               .left = 212,
               .top = 24,
               .width = 217,
               .height = 57,
               .flags = kHint});
  c.push_back({.kind = TextField,
               .name = n.messageHint,
               .left = 212,
               .top = 80,
               .width = 217,
               .height = 143,
               .flags = kHint});
  c.push_back({.kind = TextField,
               .name = n.iNumberHint,
               .left = 212,
               .top = 116,
               .width = 217,
               .height = 105,
               .flags = kHint});
}

// AddINumberGrid refers to frames that AddINumberFrame adds, so it has to follow it.
std::vector<ControlSpec> BuildLayout() {
  std::vector<ControlSpec> c;
  c.push_back({.kind = Line, .name = "Line1", .width = kClientWidth, .height = 2});
  AddCallerFrames(c);
  AddIncomingFrames(c);
  AddINumberFrame(c);
  AddINumberGrid(c);
  // Command2 registers and Command1 cancels; kForm names the two in that same order.
  c.push_back(SideButton("Command2", "登録", 272));
  c.push_back(SideButton("Command1", "ｷｬﾝｾﾙ", 312));
  AddHints(c);
  return c;
}

}  // namespace

std::span<const ControlSpec> PortCommonLayout() {
  // Built on the first call and kept until the program ends, so the returned span stays valid for
  // its callers.
  static const std::vector<ControlSpec> kLayout = BuildLayout();
  return kLayout;
}

}  // namespace k58
