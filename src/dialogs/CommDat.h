#pragma once

#include "dialogs/SettingsDialog.h"

namespace k58 {

// The port common settings dialog, with its pop-up hints.
class CommDat : public SettingsDialog {
  Q_OBJECT
 public:
  CommDat(AppContext& ctx, QWidget* parentWindow);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Write() override;
};

}  // namespace k58
