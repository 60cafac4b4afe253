#include "shell/Initial.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/Closing.h"
#include "shell/Fonts.h"
#include "startup/CenterOnDesktopQt.h"

namespace k58 {

Initial::Initial(AppContext& ctx, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      ctx_(ctx) {
  setObjectName(QStringLiteral("INITIAL"));
  setWindowTitle(QStringLiteral("初期化"));
  setAccessibleName(windowTitle());
  setModal(true);
  // Only closing the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* label = new QLabel(QStringLiteral("データを初期化中です．．．"), this);
  label->setObjectName(QStringLiteral("Label1"));
  label->setAccessibleName(label->text());
  label->setFont(UiFont(kPGothic, 14.25));
  label->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->addWidget(label);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Initial::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (started_) return;
  started_ = true;
  adjustSize();
  CenterOnDesktop(*this);
  raise();
  activateWindow();
  // Run once the window is on screen; relying on activation alone would leave
  // a modal window waiting forever where the window manager never activates it.
  QTimer::singleShot(0, this, &Initial::Work);
}

void Initial::Work() {
  working_ = true;
  succeeded_ = RunRestoreDefaults(ctx_.session, ctx_.messages);
  working_ = false;
  accept();
}

void Initial::closeEvent(QCloseEvent* e) {
  // It has no control box; a close request during the work must not end the
  // modal loop while the exchange is still running.
  if (working_)
    e->ignore();
  else
    QDialog::closeEvent(e);
}

void Initial::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}

}  // namespace k58
