#pragma once

#include <QDialog>
#include <QString>

#include "shell/AppContext.h"
#include "update/FirmwareTransfer.h"

class QLabel;

namespace k58 {

// "バージョンアップ実行中": shown modally; runs the firmware transfer once it is
// on screen, shows its progress and closes itself at the end. It has no
// controls and cannot be closed by the user while it works.
class DlExe : public QDialog, private TransferView {
  Q_OBJECT
 public:
  DlExe(AppContext& ctx, const QString& path, QWidget* owner);
  // The outcome, once the window has closed.
  bool UpdateSucceeded() const { return succeeded_; }

  // As the window looks while blocks are sent (for rendering it).
  void ShowProgress(const std::string& percent);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ShowStatus(const std::string& status, bool percentVisible) override;
  void ShowPercent(const std::string& percent) override;
  void Work();

  AppContext& ctx_;
  QString path_;
  QLabel* status_;
  QLabel* percent_;
  QLabel* unit_;
  bool started_ = false;
  bool working_ = false;
  bool succeeded_ = false;
};

}  // namespace k58
