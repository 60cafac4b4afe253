#pragma once

#include "dialogs/SettingsDialog.h"

namespace k58 {

// The self address dialog: per TEL port the calling number, eight self
// addresses and the self sub-address, with a clear button per port and one
// for both. Everything is registered as it stands, without a check.
class DIAL : public SettingsDialog {
  Q_OBJECT
 public:
  DIAL(AppContext& ctx, QWidget* parentWindow);

 private:
  bool Write() override;
};

}  // namespace k58
