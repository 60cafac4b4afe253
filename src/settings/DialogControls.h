#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k58 {

// What a writer reads from a dialog. Controls are found by key: the form
// name, with the index for a member of a control array ("Check3(1)",
// "Text1(2)"). An option group is found by its bare name ("Option9").
class ControlReader {
 public:
  virtual ~ControlReader() = default;
  // The selected option of a group; none when no option is selected.
  virtual std::optional<int> Selected(std::string_view group) const = 0;
  virtual bool Checked(std::string_view checkBox) const = 0;
  // A text field's or a label's text.
  virtual std::string Text(std::string_view control) const = 0;
  // A drop-down list's selected position; none when it shows no entry.
  virtual std::optional<int> SelectedEntry(std::string_view list) const = 0;
  virtual std::string EntryText(std::string_view list, int position) const = 0;
  // Usable: neither the control nor a container around it is disabled.
  virtual bool Enabled(std::string_view control) const = 0;
};

// A dialog's controls as the Qt-free dialog logic sees them.
class DialogControls : public ControlReader {
 public:
  // Selects option `index` of a group; none deselects every option of it.
  virtual void Select(std::string_view group, std::optional<int> index) = 0;
  virtual void SetChecked(std::string_view checkBox, bool checked) = 0;
  // Sets a label's or a text field's text. For a number field this is a
  // change like any other, so DigitFilter applies.
  virtual void SetText(std::string_view control, const std::string& text) = 0;
  // Selects a drop-down list's entry by position; none shows no entry.
  virtual void SelectEntry(std::string_view list, std::optional<int> position) = 0;
  // The position of the list's entry with this text, if any.
  virtual std::optional<int> FindEntry(std::string_view list, std::string_view text) const = 0;
  // An option group's name enables or disables all its buttons; a single
  // button is named with its index ("Option7(2)").
  virtual void SetEnabled(std::string_view control, bool enabled) = 0;
  virtual void SetVisible(std::string_view control, bool visible) = 0;
  virtual bool Visible(std::string_view control) const = 0;
  virtual void SetFocus(std::string_view control) = 0;

  // Selects the entry whose text is `text`; with none matching, no entry.
  void SelectEntryByText(std::string_view list, std::string_view text) {
    SelectEntry(list, FindEntry(list, text));
  }
};

}  // namespace k58
