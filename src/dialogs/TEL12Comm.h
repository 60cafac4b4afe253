#pragma once

#include "dialogs/SettingsDialog.h"

namespace k58 {

// The TEL1/2 common settings dialog. Registering first checks the forwarding
// table: a row with a sub-address but no address is refused before anything
// is sent.
class TEL12Comm : public SettingsDialog {
  Q_OBJECT
 public:
  TEL12Comm(AppContext& ctx, QWidget* parentWindow);

 private:
  bool CheckInput() override;
  bool Write() override;
};

}  // namespace k58
