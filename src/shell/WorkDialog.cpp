#include "shell/WorkDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

#include "windows/CenterOnDesktopQt.h"

namespace k58 {

WorkDialog::WorkDialog(QWidget* owner, const QString& formName, const QString& caption)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(formName);
  setWindowTitle(caption);
  setAccessibleName(caption);
  setModal(true);
  // Only closing the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
}

void WorkDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (started_) return;
  started_ = true;
  adjustSize();
  CenterOnDesktop(*this);
  raise();
  activateWindow();
  // Run once the window is on screen; relying on activation alone would leave
  // a modal window waiting forever where the window manager never activates it.
  QTimer::singleShot(0, this, &WorkDialog::Run);
}

void WorkDialog::Run() {
  working_ = true;
  Work();
  working_ = false;
  accept();
}

void WorkDialog::closeEvent(QCloseEvent* e) {
  // A close request during the work must not end the modal loop while the
  // exchange with the adapter is still running.
  if (working_)
    e->ignore();
  else
    QDialog::closeEvent(e);
}

void WorkDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}

}  // namespace k58
