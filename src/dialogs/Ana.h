#pragma once

#include <memory>

#include "dialogs/QtDialogControls.h"
#include "shell/ChildDialog.h"

namespace k58 {

// The TEL port settings dialog: Ana_A for TEL1 (port 1), Ana_B for TEL2
// (port 2). Shows the port's entries of the settings image, keeps the groups'
// dependencies, and registers every group the firmware offers.
class Ana : public ChildDialog {
  Q_OBJECT
 public:
  Ana(AppContext& ctx, QWidget* parentWindow, int port);
  ~Ana() override;

  int Port() const { return port_; }
  QtDialogControls& Controls() { return *controls_; }

 private:
  // Click of Command1 "登録".
  void Register();

  int port_;
  std::unique_ptr<QtDialogControls> controls_;
};

}  // namespace k58
