#pragma once

#include "dialogs/SettingsDialog.h"

namespace k58 {

// The TEL port settings dialog: Ana_A for TEL1 (port 1), Ana_B for TEL2
// (port 2). Shows the port's entries of the settings image, keeps the groups'
// dependencies, and registers every group the firmware offers.
class Ana : public SettingsDialog {
  Q_OBJECT
 public:
  Ana(AppContext& ctx, QWidget* parentWindow, int port);

  int Port() const { return port_; }

 private:
  bool Write() override;

  int port_;
};

}  // namespace k58
