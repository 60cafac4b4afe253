#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dialogs/DialogControls.h"
#include "dialogs/TelPortLayout.h"

namespace k58 {

// A form held in memory, built from its layout table: every control starts
// enabled and no option selected, as a freshly created window. A control is
// greyed, as on screen, when it or any frame around it is disabled.
class FakeDialogControls : public DialogControls {
 public:
  explicit FakeDialogControls(std::span<const ControlSpec> layout);

  std::optional<int> Selected(std::string_view group) const override;
  void Select(std::string_view group, std::optional<int> index) override;
  void SetEnabled(std::string_view control, bool enabled) override;
  void SetText(std::string_view label, const std::string& text) override;

  bool Greyed(std::string_view control) const;
  const std::string& Text(std::string_view label) const;

 private:
  struct Control {
    std::string parent;
    bool enabled = true;
    int options = 0;  // for a group: its buttons
    std::string text;
  };
  const Control& Find(std::string_view name) const;
  Control& Find(std::string_view name);

  std::map<std::string, Control, std::less<>> controls_;
  std::map<std::string, std::optional<int>, std::less<>> selected_;
};

}  // namespace k58
