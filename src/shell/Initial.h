#pragma once

#include "shell/AppContext.h"
#include "shell/WorkDialog.h"

namespace k58 {

// "初期化": shown modally while the adapter is reset and read again; closes
// itself when the work is done.
class Initial : public WorkDialog {
  Q_OBJECT
 public:
  Initial(AppContext& ctx, QWidget* owner);

 private:
  void Work() override;

  AppContext& ctx_;
};

}  // namespace k58
