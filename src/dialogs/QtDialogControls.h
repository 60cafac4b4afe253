#pragma once

#include <QString>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "settings/ControlSpec.h"
#include "settings/DialogControls.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace k58 {

// Builds a form's controls from its layout table into a client area and
// gives the dialog logic access to them by key. Frames are group boxes that
// contain their controls, so greying a frame greys what it holds, on screen
// and for a screen reader alike. An option group may have no option
// selected, a drop-down list no entry. Number fields run DigitFilter after
// every change: typing, pasting and filling alike.
class QtDialogControls : public DialogControls {
 public:
  QtDialogControls(QWidget* client, std::span<const ControlSpec> layout);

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

  // Called after the user clicked an option (the option is selected by then).
  std::function<void(std::string_view group, int index)> OptionClicked;

  // By key: "Command1", "Check3(1)", "Option7(2)".
  QWidget* Widget(std::string_view key) const;
  QRadioButton* Option(std::string_view group, int index) const;
  QAbstractButton* Button(std::string_view key) const;
  QCheckBox* CheckBox(std::string_view key) const;
  QLineEdit* LineEdit(std::string_view key) const;
  QComboBox* ComboBox(std::string_view key) const;
  // The key of the control a widget belongs to (walking up to the form's
  // controls); empty for the client area and anything outside the form.
  std::string KeyOf(const QWidget* widget) const;

 private:
  struct Group {
    QButtonGroup* buttons = nullptr;
    std::map<int, QRadioButton*> options;
  };
  QWidget* Create(const ControlSpec& spec, QWidget* container, std::span<const ControlSpec> layout);
  QWidget* CreateTextField(const ControlSpec& spec, QWidget* container);
  QWidget* CreateOption(const ControlSpec& spec, QWidget* container);
  const Group& FindGroup(std::string_view name) const;

  QWidget* client_;
  std::map<std::string, QWidget*, std::less<>> widgets_;
  std::map<std::string, Group, std::less<>> groups_;
};

}  // namespace k58
