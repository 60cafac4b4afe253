#pragma once

#include <QDialog>
#include <QString>

namespace k58 {

// A modal window with a caption and no close box that runs its work once it
// is on screen, in the middle of the desktop, and closes itself when the work
// is done. Until then nothing closes it, not even Escape.
class WorkDialog : public QDialog {
  Q_OBJECT
 public:
  WorkDialog(QWidget* owner, const QString& formName, const QString& caption);

 protected:
  // The work; runs once.
  virtual void Work() = 0;

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Run();

  bool started_ = false;
  bool working_ = false;
};

}  // namespace k58
