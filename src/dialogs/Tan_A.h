#pragma once

#include "dialogs/SettingsDialog.h"

namespace k58 {

// The speed dial dialog: ten entries per TEL port, three clear buttons, and a
// register button that refuses an entry with a sub-address but no address.
class Tan_A : public SettingsDialog {
  Q_OBJECT
 public:
  Tan_A(AppContext& ctx, QWidget* parentWindow);

 private:
  bool CheckInput() override;
  bool Write() override;
};

}  // namespace k58
