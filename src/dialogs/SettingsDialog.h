#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "dialogs/QtDialogControls.h"
#include "settings/ControlSpec.h"
#include "settings/SettingsForm.h"
#include "shell/ChildDialog.h"

namespace k58 {

// The pattern of every settings dialog: its controls built from the layout
// table; "ｷｬﾝｾﾙ" closes without sending; "登録" checks the input, then sets
// AdapterBusy, disables the command buttons, runs the writer, shows "ATｺﾏﾝﾄﾞｴﾗｰ"
// when it failed, gives the buttons back, clears AdapterBusy and closes,
// after a failure too. A subclass loads its controls in its constructor.
class SettingsDialog : public ChildDialog {
  Q_OBJECT
 public:
  SettingsDialog(AppContext& ctx, QWidget* parentWindow, const SettingsForm& form);
  ~SettingsDialog() override;

  QtDialogControls& Controls() { return *controls_; }
  // Click of "登録".
  void Register();

 protected:
  // Runs before anything is sent; false keeps the dialog open and sends
  // nothing (the check shows its own box).
  virtual bool CheckInput() { return true; }
  // The dialog's writer; false when a command failed.
  virtual bool Write() = 0;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const SettingsForm& form_;
  std::unique_ptr<QtDialogControls> controls_;
};

}  // namespace k58
