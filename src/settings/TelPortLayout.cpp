/*
 * Builds the control list of the dialog for a single TEL port, nearly all of it from one table of
 * frames. BuildLayout walks the table, adds each frame and stacks its option buttons inside it,
 * then adds the loose labels and the side buttons. Frames can be nested, and the table's order
 * becomes the list's order, so an outer frame must stand above the ones inside it. The list is
 * built once and shared.
 */
#include "settings/TelPortLayout.h"

#include <initializer_list>
#include <vector>

#include "settings/TelPortSettings.h"

namespace k58 {
namespace {

// A frame with its option group; the buttons are stacked from the top in
// index order.
struct FrameSpec {
  std::string_view name;
  // Empty for a frame that lies directly on the dialog; otherwise the name of a frame earlier in
  // the table, whose corner left and top count from.
  std::string_view parent;
  std::string_view caption;
  int left, top, width, height;
  // Empty, together with `options`, for a frame that only holds other controls, such as Frame12.
  // Frame21 has both: its two buttons at the top and Frame22 below them at 48.
  std::string_view group;
  std::initializer_list<std::string_view> options;
};

constexpr int kOptionLeft = 4;

std::vector<ControlSpec> BuildLayout() {
  using enum ControlKind;
  // clang-format off
  static const FrameSpec kFrames[] = {
      {"Frame4", "", "通信クラス", 8, 8, 72, 65, TelPortGroup("Option9"), {"電話", "ＦＡＸ", "なし"}},
      {"Frame5", "", "着信拒否", 83, 8, 67, 65, TelPortGroup("Option2"), {"しない", "する"}},
      {"Frame9", "", "呼出信号設定", 154, 8, 91, 65, TelPortGroup("Option19"), {"呼出信号１", "呼出信号２"}},
      {"Frame3", "", "受話音量調整", 248, 8, 92, 65, TelPortGroup("Option6"), {"小", "標準"}},
      {"Frame2", "", "ｷｬｯﾁﾎﾝ", 343, 8, 97, 65, TelPortGroup("Option1"), {"使用しない", "疑似ｷｬｯﾁﾎﾝ", "QNTｷｬｯﾁﾎﾝ"}},
      {"Frame6", "", "発信規制", 443, 8, 114, 65, TelPortGroup("Option13"), {"規制しない", "０発信規制", "外線発信規制"}},
      {"Frame12", "", "ﾅﾝﾊﾞｰ･ﾃﾞｨｽﾌﾟﾚｲ", 8, 75, 137, 115, "", {}},
      {"Frame7", "Frame12", "発信者番号通知", 4, 14, 129, 48, TelPortGroup("Option3"), {"しない", "する"}},
      {"Frame11", "Frame12", "発ｻﾌﾞｱﾄﾞﾚｽ付加設定", 4, 63, 129, 48, TelPortGroup("Option11"), {"しない", "する"}},
      {"Frame18", "", "ｷｬｯﾁﾎﾝ･ﾃﾞｨｽﾌﾟﾚｲ", 154, 75, 137, 115, "", {}},
      {"Frame19", "Frame18", "発信者番号通知", 4, 14, 129, 48, TelPortGroup("Option15"), {"しない", "する"}},
      {"Frame20", "Frame18", "発ｻﾌﾞｱﾄﾞﾚｽ付加設定", 4, 63, 129, 48, TelPortGroup("Option16"), {"しない", "する"}},
      {"Frame23", "", "ﾈｰﾑ･ﾃﾞｨｽﾌﾟﾚｲ", 296, 75, 137, 64, "", {}},
      {"Frame24", "Frame23", "発信者名通知", 4, 14, 129, 48, TelPortGroup("Option18"), {"しない", "する"}},
      {"Frame10", "", "転送元電話番号通知", 296, 140, 137, 50, TelPortGroup("Option8"), {"しない", "する"}},
      {"Frame17", "", "ﾀﾞｲﾔﾙ種別", 443, 75, 114, 50, TelPortGroup("Option12"), {"ＰＢ固定", "ＤＰ固定"}},
      {"Frame1", "", "QNTなりわけ", 443, 128, 114, 50, TelPortGroup("Option7"), {"しない", "する"}},
      {"Frame16", "", "疑似なりわけ", 443, 181, 114, 50, TelPortGroup("Option10"), {"しない", "する"}},
      {"Frame15", "", "なりわけ動作設定", 443, 235, 114, 50, TelPortGroup("Option4"), {"識別リンガ鳴動", "着信拒否"}},
      {"Frame13", "", "ﾓﾃﾞﾑﾀﾞｲﾔﾙｲﾝ", 8, 191, 137, 115, "", {}},
      {"Frame8", "Frame13", "着信電話番号通知", 4, 14, 129, 48, TelPortGroup("Option5"), {"しない", "する"}},
      {"Frame14", "Frame13", "着ｻﾌﾞｱﾄﾞﾚｽ付加設定", 4, 63, 129, 48, TelPortGroup("Option14"), {"しない", "する"}},
      {"Frame21", "", "ﾒｯｾｰｼﾞあり情報通知（Ｌﾓｰﾄﾞ関連）", 154, 191, 281, 97, TelPortGroup("Option17"), {"しない", "する"}},
      {"Frame22", "Frame21", "ﾒｯｾｰｼﾞあり情報通知 電話番号（Ｌﾓｰﾄﾞ関連）", 8, 48, 249, 41, "", {}},
  };
  // clang-format on

  std::vector<ControlSpec> controls;
  // These entries are filled by position: kind, name, index, parent, caption, left, top, width,
  // height. A change to the order of ControlSpec's members must be carried through here.
  controls.push_back({Line, "Line1", -1, "", "", 0, 0, kTelPortClientWidth, 2});
  for (const FrameSpec& frame : kFrames) {
    controls.push_back({Frame, frame.name, -1, frame.parent, frame.caption, frame.left, frame.top,
                        frame.width, frame.height});
    // No frame here has an index, so its bare name serves as the parent key. The buttons keep two
    // pixels free at the right: a frame of 129 gives 129 - 4 - 2 = 123.
    StackOptions(controls, frame.group, frame.name, kOptionLeft, frame.width - kOptionLeft - 2,
                 frame.options);
  }
  // Starts with an empty caption and is the only control inside Frame22.
  controls.push_back({Label, "Label2", -1, "Frame22", "", 24, 16, 201, 18});
  // One pixel taller than on the form: its two lines in the IPA face need it.
  controls.push_back({Label, "Label3", -1, "",
                      "※キャッチホン・ディスプレイおよびネーム・ディスプレイの設定は、ナンバー・"
                      "ディスプレイ発信者番号通知を設定したときのみ有効です。",
                      8, 307, 433, 26});
  // Starts exactly where the note above ends, 307 + 26 = 333, so a taller first note means moving
  // this one down.
  controls.push_back(
      {Label, "Label1", -1, "",
       "※モデムダイヤルインとメッセージあり情報通知を同時に利用することはできません。", 8, 333, 433,
       25});
  // In this dialog Command1 registers and Command2 cancels, the reverse of the common settings
  // dialog.
  controls.push_back(SideButton("Command1", "登録", 290));
  controls.push_back(SideButton("Command2", "ｷｬﾝｾﾙ", 318));
  return controls;
}

}  // namespace

// The span points into a static list that is not changed after its first build, so callers may
// keep it.
std::span<const ControlSpec> TelPortLayout() {
  static const std::vector<ControlSpec> kLayout = BuildLayout();
  return kLayout;
}

}  // namespace k58
