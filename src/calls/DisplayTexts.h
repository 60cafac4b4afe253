#pragma once

namespace k58 {

// The questions asked before the adapter's records are cleared. The log's
// text is the adapter maker's wording, doubled particle included.
inline constexpr const char* kClearTitle = "ｸﾘｱ";
inline constexpr const char* kClearChargesText = "累積料金情報をｸﾘｱします。";
inline constexpr const char* kClearLogText = "通信記録ををｸﾘｱします。";

}  // namespace k58
