#include "update/DlExe.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "shell/Fonts.h"
#include "startup/CenterOnDesktopQt.h"

namespace k58 {
namespace {

constexpr int kWidth = 393;
constexpr int kHeight = 140;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, double points,
                  const QRect& place) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAccessibleName(text);
  label->setFont(UiFont(kPGothic, points));
  label->setGeometry(place);
  return label;
}

void SetText(QLabel* label, const std::string& text) {
  label->setText(QString::fromStdString(text));
  label->setAccessibleName(label->text());
}

}  // namespace

DlExe::DlExe(AppContext& ctx, const QString& path, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      ctx_(ctx),
      path_(path) {
  setObjectName(QStringLiteral("DL_EXE"));
  setWindowTitle(QStringLiteral("バージョンアップ実行中"));
  setAccessibleName(windowTitle());
  setModal(true);
  // Only closing the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  setFixedSize(kWidth, kHeight);
  status_ = MakeLabel(this, "Label4", QString(), 14.25, QRect(16, 20, kWidth - 32, 32));
  percent_ = MakeLabel(this, "Label1", QStringLiteral("0"), 20.25, QRect(60, 72, 140, 40));
  percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  percent_->hide();
  unit_ = MakeLabel(this, "Label2", QStringLiteral("％ 経過"), 14.25, QRect(208, 72, 140, 40));
  unit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  unit_->hide();
}

void DlExe::ShowStatus(const std::string& status, bool percentVisible) {
  SetText(status_, status);
  percent_->setVisible(percentVisible);
  unit_->setVisible(percentVisible);
}

void DlExe::ShowPercent(const std::string& percent) { SetText(percent_, percent); }

void DlExe::ShowProgress(const std::string& percent) {
  ShowStatus(kSendingStatus, true);
  ShowPercent(percent);
}

void DlExe::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (started_) return;
  started_ = true;
  CenterOnDesktop(*this);
  raise();
  activateWindow();
  // Run once the window is on screen; relying on activation alone would leave
  // a modal window waiting forever where the window manager never activates it.
  QTimer::singleShot(0, this, &DlExe::Work);
}

void DlExe::Work() {
  working_ = true;
  succeeded_ = RunFirmwareTransfer(ctx_.session, ctx_.messages,
                                   QFile::encodeName(path_).toStdString(), *this);
  working_ = false;
  accept();
}

void DlExe::closeEvent(QCloseEvent* e) {
  // It has no close box; a close request must not end the modal loop while
  // the adapter is being written.
  if (working_)
    e->ignore();
  else
    QDialog::closeEvent(e);
}

void DlExe::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}

}  // namespace k58
