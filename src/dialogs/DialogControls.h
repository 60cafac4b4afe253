#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k58 {

// What a writer needs from a dialog: the choice in each option group, found
// by the group's form name ("Option9"). None means no option is selected.
class OptionGroupReader {
 public:
  virtual ~OptionGroupReader() = default;
  virtual std::optional<int> Selected(std::string_view group) const = 0;
};

// A dialog's controls as the Qt-free dialog logic sees them. Names are form
// names: an option group ("Option9") stands for all of its buttons, a frame
// or label for itself.
class DialogControls : public OptionGroupReader {
 public:
  // Selects option `index` of a group; none deselects every option of it.
  virtual void Select(std::string_view group, std::optional<int> index) = 0;
  virtual void SetEnabled(std::string_view control, bool enabled) = 0;
  virtual void SetText(std::string_view label, const std::string& text) = 0;
};

}  // namespace k58
