#pragma once

#include <QString>

#include "shell/AppContext.h"
#include "shell/WorkDialog.h"
#include "firmware/FirmwareTransfer.h"

class QLabel;

namespace k58 {

// "バージョンアップ実行中": shown modally; runs the firmware transfer once it is
// on screen, shows its progress and closes itself at the end.
class DlExe : public WorkDialog, private TransferView {
  Q_OBJECT
 public:
  DlExe(AppContext& ctx, const QString& path, QWidget* owner);
  // The outcome, once the window has closed.
  bool UpdateSucceeded() const { return succeeded_; }
  // Where the transfer stopped and why, for the update history.
  const TransferReport& Report() const { return report_; }

  // As the window looks while blocks are sent (for rendering it).
  void ShowProgress(const std::string& percent);

 private:
  void Work() override;
  void ShowStatus(const std::string& status, bool percentVisible) override;
  void ShowPercent(const std::string& percent) override;
  void ShowSecondsLeft(int seconds) override;

  AppContext& ctx_;
  QString path_;
  QLabel* status_;
  QLabel* percent_;
  QLabel* unit_;
  QLabel* left_;  // the seconds until the first block, during the adapter's wait
  bool succeeded_ = false;
  TransferReport report_;
};

}  // namespace k58
