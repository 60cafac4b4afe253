#pragma once

#include <array>
#include <span>
#include <string_view>

#include "settings/ControlSpec.h"

namespace k58 {

// The controls of the port common settings dialog, containers before their
// contents.
std::span<const ControlSpec> PortCommonLayout();

inline constexpr int kPortCommonClientWidth = 563;
inline constexpr int kPortCommonClientHeight = 352;

// The dialog's settings, named once. By column (TEL1, TEL2, data) or by
// row of the i-number grid (i-number 1 to 3), each control with the entries
// it shows.
struct PortCommonNames {
  // 発信者番号通知: a group per port.
  std::array<std::string_view, 3> callerGroups = {"Option3", "Option4", "Option5"};
  std::array<std::string_view, 3> callerEntries = {"C1", "C2", "C0"};
  // The incoming check boxes, an array each, a box per column; checked is 0.
  std::string_view noSubAddress = "Check1";
  std::array<std::string_view, 3> noSubAddressEntries = {"$A6", "$B6", "$N6"};
  std::string_view global = "Check2";
  std::array<std::string_view, 3> globalEntries = {"$A5", "$B5", "$N5"};
  ControlEntry iNumber{"Option6", "$E0"};  // ｉ・ナンバー: whether it is used
  std::string_view iNumberFrame = "Frame16";
  // Incoming by i-number: a check box array per row, a box per column; each
  // column's boxes are the bits of its entry.
  std::array<std::string_view, 3> rowChecks = {"Check3", "Check4", "Check5"};
  std::array<std::string_view, 3> incomingEntries = {"$A22", "$B22", "$N22"};
  std::array<std::string_view, 3> outgoingGroups = {"Option7", "Option8", "Option9"};
  std::array<std::string_view, 3> outgoingEntries = {"$A21", "$B21", "$N21"};
  // The i-numbers themselves, a field per row.
  std::string_view numbers = "Text1";
  std::array<std::string_view, 3> numberEntries = {"$E1", "$E2", "$E3"};
  // The hints over the right-hand column.
  std::string_view callerHint = "Text2";
  std::string_view iNumberHint = "Text3";
  std::string_view messageHint = "Text4";
};
inline constexpr PortCommonNames kPortCommon;

}  // namespace k58
