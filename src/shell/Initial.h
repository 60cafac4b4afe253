#pragma once

#include <QDialog>

#include "shell/AppContext.h"

namespace k58 {

// "初期化": shown modally while the adapter is reset and read again; closes
// itself when the work is done.
class Initial : public QDialog {
  Q_OBJECT
 public:
  Initial(AppContext& ctx, QWidget* owner);
  bool Succeeded() const { return succeeded_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Work();

  AppContext& ctx_;
  bool started_ = false;
  bool working_ = false;
  bool succeeded_ = false;
};

}  // namespace k58
