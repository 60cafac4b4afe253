/*
 * Builds the control list of the dialog for the settings both TEL ports share. Plain option groups
 * come from a table in AddOptionFrames; the timers, the subscriber number, the announcement list
 * and the forwarding table are added after them by BuildLayout. Control names come from
 * kTelCommon, which the load and write code uses too, so a renamed control stays in step on both
 * sides. Positions inside a frame count from that frame's corner, and each frame is added before
 * its contents. The finished list is built once and handed out as a span.
 */
#include "settings/TelCommonLayout.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace k58 {
namespace {

using enum ControlKind;

constexpr const TelCommonNames& n = kTelCommon;

constexpr int kClientWidth = kTelCommonClientWidth;

constexpr int kOptionLeft = 8;

// A frame with its option group, the buttons stacked from the top in index
// order.
struct OptionFrame {
  // Two frames may share a name and differ by index; -1 marks a frame without one.
  std::string_view name;
  int index;
  std::string_view caption;
  int left, top, width, height;
  // The control name of the whole group, taken from kTelCommon. The number of options must match
  // the count that LoadTelCommonSettings passes for the group.
  std::string_view group;
  std::initializer_list<std::string_view> options;
  // Where a frame's longest caption needs the room, its buttons start
  // further left.
  int optionLeft = kOptionLeft;
};

// Loading finds an entry by comparing its text with the register's number in decimal, so these
// stay bare numbers; "02" or "2秒" would never be matched. The layout refers to the array through a
// span, which is why it has static storage.
constexpr std::string_view kSpeakerTimer[] = {"2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::string_view kDigitTimer[] = {"2", "3",  "4",  "5",  "6",  "7",  "8",
                                            "9", "10", "11", "12", "13", "14", "15"};
// Here the position is the value: loading selects entry 1 to 4 by the register's number, and entry
// 0 for everything else. Reordering or inserting entries would change what a stored number shows.
constexpr std::string_view kAnnouncements[] = {
    "転送ﾄｰｷなし、転送元ﾄｰｷなし、ﾕｰｻﾞ情報なし", "転送ﾄｰｷあり、転送元ﾄｰｷなし、ﾕｰｻﾞ情報なし",
    "転送ﾄｰｷなし、転送元ﾄｰｷあり、ﾕｰｻﾞ情報あり", "転送ﾄｰｷあり、転送元ﾄｰｷあり、ﾕｰｻﾞ情報あり",
    "転送ﾄｰｷなし、転送元ﾄｰｷなし、ﾕｰｻﾞ情報あり",
};

// The forwarding table: one row per subscriber number, its fields under the
// column headings.
constexpr std::array<std::string_view, 3> kRowLabels = {"Label2", "Label3", "Label4"};
// In the order of kTelCommon's sources and destinations: the second row belongs to $Z1 and $Y1.
constexpr std::array<std::string_view, 3> kRowCaptions = {
    "契約者回線番号用", "ﾀﾞｲﾔﾙｲﾝ1/i・ﾅﾝﾊﾞｰ1用", "ﾀﾞｲﾔﾙｲﾝ2/i・ﾅﾝﾊﾞｰ2用"};
struct TableColumn {
  std::string_view field, heading, caption;
  int left, width, maxLength;
};
// Neighbouring columns share a pixel or so of border: the first ends at 136 + 121 = 257 and the
// second starts at 256. The last ends at 465, inside the frame's 473.
constexpr std::array<TableColumn, 3> kColumns = {{
    {n.sourceAddress, "Label5", "転送元アドレス", 136, 121, 32},
    {n.sourceSubAddress, "Label6", "転送元ｻﾌﾞｱﾄﾞﾚｽ", 256, 89, 19},
    {n.destination, "Label7", "転送先アドレス", 344, 121, 32},
}};
// Counted from the top of Frame9. The headings sit 15 above, at 17, and with a height of 14 end at
// 31, just clear of the first row.
constexpr int kTableTop = 32;
// Less than the field height of 18, so rows overlap by two pixels. The third row ends at 32 + 32 +
// 18 = 82, inside the frame's 89.
constexpr int kTableRowStep = 16;

void AddOptionFrames(std::vector<ControlSpec>& c) {
  // clang-format off
  static const OptionFrame kFrames[] = {
      {"Frame8", -1, "優先着信ポート指定", 8, 8, 129, 73, n.preferredPort.control, {"指定しない", "ＴＥＬ１ポート", "ＴＥＬ２ポート"}},
      {"Frame12", -1, "内線機能", 144, 8, 97, 57, n.extension.control, {"使用しない", "使用する"}},
      {"Frame1", -1, "三者通話", 248, 8, 97, 57, n.threeWayCalling.control, {"使用しない", "使用する"}},
      {"Frame2", -1, "通信中転送", 352, 8, 97, 57, n.transferInCall.control, {"使用しない", "使用する"}},
      {"Frame13", -1, "ＦＡＸ自動転送", 456, 8, 97, 57, n.faxForwarding.control, {"しない", "する"}},
      {"Frame3", -1, "停電時 ＴＥＬ１の鳴動", 8, 88, 161, 57, n.powerFailureRinging.control, {"ブザー鳴動 (ＴＡが鳴動)", "リンガ鳴動"}, 2},
      {"Frame10", 0, "フッキング検出タイマ", 176, 72, 129, 73, n.hookFlashTimer.control, {"短い", "普通", "長い"}},
      {"Frame10", 1, "ダイヤル終了識別", 440, 72, 113, 73, n.dialEnd.control, {"しない", "する　（＃）", "する　（＃＃）"}, 2},
      {"Frame6", -1, "着信転送", 8, 152, 97, 57, n.forwarding.control, {"使用しない", "使用する"}},
      {n.offHookAlarmFrame, -1, "受話器はずれ警報", 112, 152, 113, 57, n.offHookAlarm.control, {"使用しない", "使用する"}},
  };
  // clang-format on
  for (const OptionFrame& frame : kFrames) {
    c.push_back({.kind = Frame,
                 .name = frame.name,
                 .index = frame.index,
                 .caption = frame.caption,
                 .left = frame.left,
                 .top = frame.top,
                 .width = frame.width,
                 .height = frame.height});
    // A child names its parent by key, and an indexed frame's key carries the index. Frame10 is
    // the one indexed name in the table, so its two keys are spelt out; another indexed frame
    // would need its own case here.
    const std::string_view parent = frame.index < 0    ? frame.name
                                    : frame.index == 0 ? "Frame10(0)"
                                                       : "Frame10(1)";
    // At the usual left of 8 the buttons stop two pixels short of the right edge: a frame of 129
    // gives 129 - 8 - 2 = 119. Where they start further left for a long caption they use that
    // margin as well: 161 - 2 = 159 for the power failure frame.
    StackOptions(c, frame.group, parent, frame.optionLeft,
                 frame.width - frame.optionLeft - (frame.optionLeft < kOptionLeft ? 0 : 2),
                 frame.options);
  }
}

// A timer's frame: the drop-down list of seconds, "秒" after it. The frame's
// caption labels the list.
void AddTimerFrame(std::vector<ControlSpec>& c, std::string_view frame, std::string_view caption,
                   int left, int top, int width, int height, std::string_view list,
                   std::span<const std::string_view> entries, std::string_view unit) {
  c.push_back({.kind = Frame,
               .name = frame,
               .caption = caption,
               .left = left,
               .top = top,
               .width = width,
               .height = height});
  // A tall frame gets its list lower down. The digit timer's frame, 73 high, puts it at 30; the
  // speaker timer's, 49 high, at 18, where it ends at 40 and still fits.
  const int listTop = height > 60 ? 30 : 18;
  c.push_back({.kind = ComboBox,
               .name = list,
               .parent = frame,
               .left = 16,
               .top = listTop,
               .width = 57,
               .height = 22,
               .entries = entries});
  // The parameter `unit` is this label's control name, not its text; the text is the same for both
  // timers.
  c.push_back({.kind = Label,
               .name = unit,
               .parent = frame,
               .caption = "秒",
               .left = 80,
               .top = listTop + 4,
               .width = 17,
               .height = 14});
}

// Headings go in first, then row by row a label and its three fields. A field is indexed by its
// row, so Text3(1), Text4(1) and Text5(1) make up the second row.
void AddForwardingTable(std::vector<ControlSpec>& c) {
  c.push_back({.kind = Frame,
               .name = "Frame9",
               .caption = "着信転送　転送元アドレス・転送先アドレス設定",
               .left = 8,
               .top = 264,
               .width = 473,
               .height = 89});
  for (const TableColumn& column : kColumns) {
    c.push_back({.kind = Label,
                 .name = column.heading,
                 .parent = "Frame9",
                 .caption = column.caption,
                 .left = column.left,
                 .top = kTableTop - 15,
                 .width = column.width,
                 .height = 14});
  }
  for (int row = 0; row < 3; ++row) {
    const int top = kTableTop + kTableRowStep * row;
    c.push_back({.kind = Label,
                 .name = kRowLabels[row],
                 .parent = "Frame9",
                 .caption = kRowCaptions[row],
                 .left = 6,
                 .top = top + 2,
                 .width = 129,
                 .height = 14});
    for (const TableColumn& column : kColumns) {
      // Row and column labels together name the field, since neither alone tells it from its
      // neighbours.
      c.push_back({.kind = TextField,
                   .name = column.field,
                   .index = row,
                   .parent = "Frame9",
                   .left = column.left,
                   .top = top,
                   .width = column.width,
                   .height = 18,
                   .flags = kDigits,
                   .maxLength = column.maxLength,
                   .nameFrom = {kRowLabels[row], column.heading}});
    }
  }
}

std::vector<ControlSpec> BuildLayout() {
  std::vector<ControlSpec> c;
  c.push_back({.kind = Line, .name = "Line1", .width = kClientWidth, .height = 2});
  AddOptionFrames(c);
  AddTimerFrame(c, "Frame11", "ダイヤル桁間タイマ", 312, 72, 121, 73, n.digitTimer.control,
                kDigitTimer, "Label8");
  AddTimerFrame(c, "Frame4", "話者切替タイマ", 232, 152, 137, 49, n.speakerTimer.control,
                kSpeakerTimer, "Label1");
  c.push_back({.kind = Frame,
               .name = "Frame5",
               .caption = "契約者回線番号",
               .left = 376,
               .top = 152,
               .width = 177,
               .height = 49});
  // The field has no label of its own, so it takes its name from the frame's caption.
  c.push_back({.kind = TextField,
               .name = n.subscriberNumber.control,
               .parent = "Frame5",
               .left = 8,
               .top = 20,
               .width = 161,
               .height = 20,
               .flags = kDigits,
               .maxLength = 20,
               .nameFrom = {"Frame5"}});
  c.push_back({.kind = Frame,
               .name = "Frame7",
               .caption = "着信転送トーキ設定",
               .left = 232,
               .top = 208,
               .width = 321,
               .height = 49});
  c.push_back({.kind = ComboBox,
               .name = n.announcement.control,
               .parent = "Frame7",
               .left = 24,
               .top = 18,
               .width = 273,
               .height = 22,
               .entries = kAnnouncements});
  AddForwardingTable(c);
  // Command2 registers and Command1 cancels, as the form's description in TelCommonSettings.cpp
  // expects. The speed dial dialog uses the same names for other buttons, so names mean something
  // only within one dialog.
  c.push_back(SideButton("Command2", "登録", 272));
  c.push_back(SideButton("Command1", "ｷｬﾝｾﾙ", 312));
  return c;
}
}  // namespace

std::span<const ControlSpec> TelCommonLayout() {
  static const std::vector<ControlSpec> kLayout = BuildLayout();
  return kLayout;
}

}  // namespace k58
