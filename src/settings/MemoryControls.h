#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ControlSpec.h"
#include "settings/DialogControls.h"

namespace k58 {

// A form held in memory, built from its layout table: every control starts
// enabled, shown unless the table hides it, unchecked, empty and with no
// option or entry selected, as a freshly created window. A control is
// greyed, as on screen, when it or any container around it is disabled.
// Lets the dialog logic run without a window: in tests, and for a program
// that writes settings without showing them.
class MemoryControls : public DialogControls {
 public:
  explicit MemoryControls(std::span<const ControlSpec> layout);

  std::optional<int> Selected(std::string_view group) const override;
  bool Checked(std::string_view checkBox) const override;
  std::string Text(std::string_view control) const override;
  std::optional<int> SelectedEntry(std::string_view list) const override;
  std::string EntryText(std::string_view list, int position) const override;
  bool Enabled(std::string_view control) const override;

  void Select(std::string_view group, std::optional<int> index) override;
  void SetChecked(std::string_view checkBox, bool checked) override;
  void SetText(std::string_view control, const std::string& text) override;
  void SelectEntry(std::string_view list, std::optional<int> position) override;
  std::optional<int> FindEntry(std::string_view list, std::string_view text) const override;
  void SetEnabled(std::string_view control, bool enabled) override;
  void SetVisible(std::string_view control, bool visible) override;
  bool Visible(std::string_view control) const override;
  void SetFocus(std::string_view control) override;

  bool Greyed(std::string_view control) const { return !Enabled(control); }
  // The control that last took the focus; empty when none did.
  const std::string& Focus() const { return focus_; }
  // Types into a field as the user would: the text replaces the field's,
  // then DigitFilter runs on a number field. Returns the caret afterwards.
  int Type(std::string_view field, const std::string& text, int caret);

 private:
  struct Control {
    const ControlSpec* spec = nullptr;
    std::string parent;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    std::string text;
    std::optional<int> entry;
  };
  struct Group {
    std::vector<int> indexes;  // the buttons the group has
    std::optional<int> selected;
  };
  const Control& Find(std::string_view key) const;
  Control& Find(std::string_view key);
  const Control& FindKind(std::string_view key, ControlKind kind) const;
  Control& FindKind(std::string_view key, ControlKind kind);
  const Group& FindGroup(std::string_view group) const;

  std::map<std::string, Control, std::less<>> controls_;
  std::map<std::string, Group, std::less<>> groups_;
  std::string focus_;
};

}  // namespace k58
