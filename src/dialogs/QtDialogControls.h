#pragma once

#include <QString>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "dialogs/DialogControls.h"
#include "dialogs/TelPortLayout.h"

class QAbstractButton;
class QButtonGroup;
class QRadioButton;
class QWidget;

namespace k58 {

// Builds a form's controls from its layout table into a client area and
// gives the dialog logic access to them by form name. Frames are group boxes
// that contain their buttons, so greying a frame greys what it holds, on
// screen and for a screen reader alike. An option group may have no option
// selected.
class QtDialogControls : public DialogControls {
 public:
  QtDialogControls(QWidget* client, std::span<const ControlSpec> layout);

  std::optional<int> Selected(std::string_view group) const override;
  void Select(std::string_view group, std::optional<int> index) override;
  void SetEnabled(std::string_view control, bool enabled) override;
  void SetText(std::string_view label, const std::string& text) override;

  // Called after the user clicked an option (the option is selected by then).
  std::function<void(std::string_view group, int index)> OptionClicked;

  QWidget* Widget(std::string_view name) const;
  QRadioButton* Option(std::string_view group, int index) const;
  QAbstractButton* Button(std::string_view name) const;

 private:
  struct Group {
    QButtonGroup* buttons = nullptr;
    std::vector<QRadioButton*> options;
  };
  QWidget* Create(const ControlSpec& spec, QWidget* container);
  const Group& FindGroup(std::string_view name) const;

  std::map<std::string, QWidget*, std::less<>> widgets_;
  std::map<std::string, Group, std::less<>> groups_;
};

}  // namespace k58
