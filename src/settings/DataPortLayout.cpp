/*
 * Builds the flat table of controls for the data port dialog, column by column, and hands out a
 * view of it. Small helpers append a frame and then the controls that name it as their parent,
 * which are placed relative to the frame's corner. Control names that loading and registering also
 * need come from kDataPort; the rest are written here as literals. The table is built on the first
 * request and kept for the life of the program.
 */
#include "settings/DataPortLayout.h"

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace k58 {
namespace {

using enum ControlKind;

constexpr const DataPortNames& n = kDataPort;

constexpr int kClientWidth = kDataPortClientWidth;

// Option buttons start this far inside their frame and end one short of its right edge: a frame
// 169 wide leaves 169 - 4 - 1 = 164, from 4 to 168.
constexpr int kOptionLeft = 4;

// The drop-down lists' entries.
constexpr std::string_view kZeroToTen[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
// Loading finds an entry of this list and of the two threshold lists by its text, so each must be
// the plain decimal form of the number, without leading zeros or a unit.
constexpr std::string_view kTenToSixty[] = {"10", "20", "30", "40", "50", "60"};
constexpr std::string_view kAddThresholds[] = {"60", "70", "80", "90"};
constexpr std::string_view kRemoveThresholds[] = {"10", "20", "30", "40"};
// Loaded by position, not by text: the stored code is the position plus 1, so "15" is code 1 and
// "180" is code 8. Changing the entries or their order means changing kRingingCodes and the range
// check in LoadDataPortSettings too.
constexpr std::string_view kRingingTimes[] = {"15", "30", "45", "60", "90", "120", "150", "180"};

// Frames are added without a parent, so left and top count from the dialog's client area.
struct FramePlace {
  std::string_view name;
  std::string_view caption;
  int left, top, width, height;
};

void AddFrame(std::vector<ControlSpec>& c, const FramePlace& f) {
  c.push_back({.kind = ControlKind::Frame,
               .name = f.name,
               .caption = f.caption,
               .left = f.left,
               .top = f.top,
               .width = f.width,
               .height = f.height});
}

// A frame with an option group, its buttons stacked from the top in the
// order given: (index, caption).
void AddOptionFrame(std::vector<ControlSpec>& c, const FramePlace& f, std::string_view group,
                    std::initializer_list<std::pair<int, std::string_view>> options) {
  AddFrame(c, f);
  // The span views the initializer list's own array, which lives only until the caller's
  // AddOptionFrame statement ends, so it must not be kept beyond that.
  StackOptions(c, group, f.name, kOptionLeft, f.width - kOptionLeft - 1,
               std::span(options.begin(), options.size()));
}

// Here left and top count from the frame's corner. There is no height because AddListFrame gives
// each label 14.
struct FrameLabel {
  std::string_view name;
  std::string_view caption;
  int left, top, width;
};

// A frame with a drop-down list, the list's unit beside it and, for some, a
// note below. The frame's caption labels the list.
void AddListFrame(std::vector<ControlSpec>& c, const FramePlace& f, std::string_view list,
                  int listWidth, std::span<const std::string_view> entries,
                  std::initializer_list<FrameLabel> labels) {
  AddFrame(c, f);
  // The list ends at 14 + 20 = 34, which fits even the lowest list frames used here, 41 high.
  c.push_back({.kind = ComboBox,
               .name = list,
               .parent = f.name,
               .left = 8,
               .top = 14,
               .width = listWidth,
               .height = 20,
               .entries = entries});
  // A note at top 39 ends at 53, so only the frames 59 high have room for one.
  for (const FrameLabel& label : labels) {
    c.push_back({.kind = Label,
                 .name = label.name,
                 .parent = f.name,
                 .caption = label.caption,
                 .left = label.left,
                 .top = label.top,
                 .width = label.width,
                 .height = 14});
  }
}

// Left column.
void AddLeftColumn(std::vector<ControlSpec>& c) {
  AddListFrame(c, {"Frame5", "無通信監視時間", 8, 8, 169, 59}, n.idleTimer.control, 49, kZeroToTen,
               {{"Label3", "分　（0～10）", 64, 18, 97}, {"Label1", "0：監視しない", 8, 39, 153}});
  AddOptionFrame(c, {"Frame3", "リソースＢＯＤ", 8, 72, 169, 81}, n.resourceBod.control,
                 {{0, "使用しない"},
                  {1, "発信／着信時に使用する"},
                  {2, "発信時に使用する"},
                  {3, "着信時に使用する"}});
  // One group stands for two registers, $M3 and $M1. Its indexes are the ones ThroughputBodOption
  // returns and StoreThroughputBod takes apart again.
  AddOptionFrame(c, {"Frame4", "スループットＢＯＤ", 8, 160, 169, 65}, n.throughputBod,
                 {{0, "使用しない"}, {1, "使用する"}, {2, "使用する（ＢＡＣＰ）"}});
  AddListFrame(
      c, {"Frame1", "データ通信強制切断タイマ", 8, 232, 169, 59}, n.forcedDisconnect.control, 49,
      kZeroToTen,
      {{"Label9", "時間　（0～10）", 64, 18, 97}, {"Label11", "0：強制切断しない", 8, 39, 153}});
}

// Middle column. The ER group shows "follow the PC" above "always on".
void AddMiddleColumn(std::vector<ControlSpec>& c) {
  // These indexes are the stored values of &D themselves. There is no button 1, so a stored 1
  // leaves both unselected.
  AddOptionFrame(c, {"Frame2", "ＥＲ信号制御", 184, 8, 233, 49}, n.erSignal.control,
                 {{2, "パソコンのＥＲ信号を監視する"}, {0, "常時 ＯＮ"}});
  // These indexes are not the stored values: kCtiOutputValues translates them by position, so
  // option 3 stands for 0.
  AddOptionFrame(c, {"Frame11", "ＣＴＩ情報出力", 184, 64, 233, 81}, n.ctiOutput.control,
                 {{0, "出力しない"},
                  {1, "TEL1への着信を出力する"},
                  {2, "TEL2への着信を出力する"},
                  {3, "TEL1またはTEL2への着信を出力する"}});
  // This frame, the next one and its unit label are named through kDataPort because loading greys
  // them by name for older firmware.
  AddOptionFrame(c, {n.ctiRingingFrame, "ＣＴＩ呼出種別設定", 184, 152, 233, 65},
                 n.ctiRinging.control, {{0, "送出しない"}, {1, "呼出信号１"}, {2, "呼出信号３"}});
  AddListFrame(c, {n.ctiRingingTimeFrame, "ＣＴＩ呼出時間設定", 184, 224, 233, 43},
               n.ctiRingingTime.control, 57, kRingingTimes,
               {{n.ctiRingingTimeUnit, "秒　（15～180）", 72, 18, 120}});
}

// The data port's own numbers: a label and a field a row.
void AddAddressFrame(std::vector<ControlSpec>& c) {
  AddFrame(c, {"Frame7", "アドレス", 184, 272, 297, 73});
  const std::array<std::array<std::string_view, 3>, 3> kRows = {{
      {"Label10", "発信電話番号", n.callerNumber.control},
      {"Label6", "自己ｱﾄﾞﾚｽ", n.ownAddress.control},
      {"Label5", "自己ｻﾌﾞｱﾄﾞﾚｽ", n.ownSubAddress},
  }};
  // Runs parallel to kRows: 32 digits for the caller number and the own address, 19 for the
  // sub-address.
  constexpr int kMaxLengths[] = {32, 32, 19};
  for (int row = 0; row < 3; ++row) {
    const auto& [label, caption, field] = kRows[row];
    // Rows start at 14, 32 and 50. The pitch equals the field height, so the last field ends at 68
    // inside the frame's 73, and a label 14 high set 2 lower is centred on its field.
    const int top = 14 + 18 * row;
    c.push_back({.kind = Label,
                 .name = label,
                 .parent = "Frame7",
                 .caption = caption,
                 .left = 8,
                 .top = top + 2,
                 .width = 88,
                 .height = 14});
    c.push_back({.kind = TextField,
                 .name = field,
                 .parent = "Frame7",
                 .left = 100,
                 .top = top,
                 .width = 189,
                 .height = 18,
                 .flags = kDigits,
                 .maxLength = kMaxLengths[row],
                 .nameFrom = {label}});
  }
}

// Right column: bandwidth on demand's link timing and thresholds.
void AddBodFrames(std::vector<ControlSpec>& c) {
  // The array is local, but its views point to literals and to constants that live as long as the
  // program, so what is copied out of it stays valid after the return.
  const struct {
    FramePlace frame;
    std::string_view list;
    std::span<const std::string_view> entries;
    FrameLabel unit;
  } kBodFrames[] = {
      {{"Frame6", "リンク追加算出時間", 424, 8, 129, 41},
       n.addTime.control,
       kTenToSixty,
       {"Label2", "秒", 72, 17, 40}},
      {{"Frame8", "リンク追加しきい値", 424, 64, 129, 41},
       n.addThreshold.control,
       kAddThresholds,
       {"Label4", "％", 72, 17, 40}},
      {{"Frame9", "リンク削除算出時間", 424, 120, 129, 41},
       n.removeTime.control,
       kTenToSixty,
       {"Label7", "秒", 72, 17, 40}},
      {{"Frame10", "リンク削除しきい値", 424, 176, 129, 41},
       n.removeThreshold.control,
       kRemoveThresholds,
       {"Label8", "％", 72, 17, 40}},
  };
  for (const auto& bod : kBodFrames)
    AddListFrame(c, bod.frame, bod.list, 57, bod.entries, {bod.unit});
}

std::vector<ControlSpec> BuildLayout() {
  std::vector<ControlSpec> c;
  c.push_back({.kind = Line, .name = "Line1", .width = kClientWidth, .height = 2});
  AddLeftColumn(c);
  AddMiddleColumn(c);
  AddAddressFrame(c);
  AddBodFrames(c);
  // kForm in DataPortSettings.cpp refers to both buttons by these names, so renaming one has to be
  // done in both places.
  c.push_back(SideButton("Command1", "登録", 272));
  c.push_back(SideButton("Command2", "ｷｬﾝｾﾙ", 312));
  return c;
}
}  // namespace

std::span<const ControlSpec> DataPortLayout() {
  // A function-local static is initialised once, even with several threads calling, and is not
  // changed afterwards, so the returned span stays valid.
  static const std::vector<ControlSpec> kLayout = BuildLayout();
  return kLayout;
}

}  // namespace k58
