#pragma once

#include <span>
#include <string_view>

#include "settings/ControlSpec.h"

namespace k58 {

// What sets one settings dialog apart from the others.
struct SettingsForm {
  std::string_view formName;
  std::string_view caption;
  std::string_view helpItem;
  int helpContext;
  std::span<const ControlSpec> (*layout)();
  int clientWidth, clientHeight;
  std::string_view registerButton;  // "登録"
  std::string_view cancelButton;    // "ｷｬﾝｾﾙ"
  bool cancelIsDefault;             // Enter cancels unless "登録" has the focus
};

}  // namespace k58
