#pragma once

#include "settings/BackupFile.h"
#include "settings/Restore.h"
#include "shell/AppContext.h"
#include "shell/WorkDialog.h"

class QLabel;

namespace k58 {

// "設定を復元中": shown modally while a file's settings are sent dialog by
// dialog, with how far it has got; it cannot be closed until the last line
// is answered, and then closes itself.
class RestoreProgress : public WorkDialog {
  Q_OBJECT
 public:
  RestoreProgress(AppContext& ctx, const Backup& backup, QWidget* owner);
  // What the restore did, once the window has closed.
  const RestoreOutcome& Outcome() const { return outcome_; }

  // The share of the lines sent, as the window shows it.
  void ShowProgress(int sent, int total);

 private:
  void Work() override;

  AppContext& ctx_;
  const Backup& backup_;
  QLabel* percent_;
  RestoreOutcome outcome_;
};

}  // namespace k58
