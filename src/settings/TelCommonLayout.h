#pragma once

#include <array>
#include <span>
#include <string_view>

#include "settings/ControlSpec.h"

namespace k58 {

// The controls of the TEL1/TEL2 common settings dialog, containers before
// their contents.
std::span<const ControlSpec> TelCommonLayout();

inline constexpr int kTelCommonClientWidth = 563;
// The forwarding table reaches down to 353; the client area holds it whole.
inline constexpr int kTelCommonClientHeight = 361;

// The dialog's settings and the controls its rules grey, named once.
struct TelCommonNames {
  ControlEntry powerFailureRinging{"Option1", "$D2"};  // 停電時 ＴＥＬ１の鳴動
  ControlEntry preferredPort{"Option2", "$D3"};        // 優先着信ポート指定
  ControlEntry subscriberNumber{"Text2", "$D11"};      // 契約者回線番号
  ControlEntry threeWayCalling{"Option3", "$D5"};
  ControlEntry transferInCall{"Option4", "$D6"};  // 通信中転送
  ControlEntry speakerTimer{"Combo1", "$D8"};     // 話者切替タイマ
  ControlEntry forwarding{"Option5", "$D7"};      // 着信転送
  ControlEntry announcement{"Combo2", "$Z5"};     // 着信転送トーキ設定
  // The forwarding table, a row per subscriber number: the source's address
  // and sub-address, and the destination.
  std::string_view sourceAddress = "Text3";
  std::string_view sourceSubAddress = "Text4";
  std::string_view destination = "Text5";
  std::array<std::string_view, 3> sources = {"$Z0", "$Z1", "$Z2"};
  std::array<std::string_view, 3> destinations = {"$Y0", "$Y1", "$Y2"};
  ControlEntry extension{"Option8", "$D64"};       // 内線機能
  ControlEntry hookFlashTimer{"Option6", "$D73"};  // フッキング検出タイマ
  ControlEntry dialEnd{"Option7", "$D75"};         // ダイヤル終了識別
  ControlEntry digitTimer{"Combo3", "$D74"};       // ダイヤル桁間タイマ
  ControlEntry faxForwarding{"Option9", "$D65"};   // ＦＡＸ自動転送
  ControlEntry offHookAlarm{"Option10", "$D80"};   // 受話器はずれ警報
  std::string_view offHookAlarmFrame = "Frame14";
};
inline constexpr TelCommonNames kTelCommon;

}  // namespace k58
