#pragma once

#include "dialogs/SettingsDialog.h"

namespace k58 {

// The data port settings dialog.
class Data_1 : public SettingsDialog {
  Q_OBJECT
 public:
  Data_1(AppContext& ctx, QWidget* parentWindow);

 private:
  bool Write() override;
};

}  // namespace k58
