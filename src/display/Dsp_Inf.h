#pragma once

#include "shell/ChildDialog.h"

class QLineEdit;

namespace k58 {

// "製品情報": the adapter's firmware version and product name, exactly as it
// answered ATI3 and ATI4 in the last read-out. Sends nothing.
class Dsp_Inf : public ChildDialog {
  Q_OBJECT
 public:
  Dsp_Inf(AppContext& ctx, QWidget* parentWindow);
  ~Dsp_Inf() override;

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace k58
