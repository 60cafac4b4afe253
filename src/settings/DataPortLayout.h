#pragma once

#include <span>
#include <string_view>

#include "settings/ControlSpec.h"

namespace k58 {

// The controls of the data port dialog, containers before their contents.
std::span<const ControlSpec> DataPortLayout();

inline constexpr int kDataPortClientWidth = 563;
inline constexpr int kDataPortClientHeight = 352;

// The dialog's settings and the controls its rules grey, named once.
struct DataPortNames {
  ControlEntry idleTimer{"Combo6", "$N9"};  // 無通信監視時間
  ControlEntry resourceBod{"Option2", "$M2"};
  // スループットＢＯＤ: on or off, and BACP when on.
  std::string_view throughputBod = "Option4";
  std::string_view throughputBodOn = "$M3";
  std::string_view bacp = "$M1";
  ControlEntry forcedDisconnect{"Combo5", "$N10"};  // データ通信強制切断タイマ
  ControlEntry erSignal{"Option3", "&D"};
  ControlEntry ctiOutput{"Option1", "$D12"};
  ControlEntry ctiRinging{"Option5", "$N13"};  // ＣＴＩ呼出種別設定
  std::string_view ctiRingingFrame = "Frame12";
  ControlEntry ctiRingingTime{"Combo7", "$N14"};  // ＣＴＩ呼出時間設定
  std::string_view ctiRingingTimeFrame = "Frame13";
  std::string_view ctiRingingTimeUnit = "Label13";
  ControlEntry callerNumber{"Text1", "$N20"};
  ControlEntry ownAddress{"Text4", "#ZN"};
  std::string_view ownSubAddress = "Text2";
  ControlEntry addTime{"Combo1", "$M4"};  // リンク追加算出時間
  ControlEntry addThreshold{"Combo2", "$M6"};
  ControlEntry removeTime{"Combo3", "$M5"};  // リンク削除算出時間
  ControlEntry removeThreshold{"Combo4", "$M7"};
};
inline constexpr DataPortNames kDataPort;

}  // namespace k58
