/*
 * Builds the progress window and lends it to the firmware transfer as its view: Work() passes
 * *this, and the transfer calls back to change the labels. The percentage with its unit and the
 * seconds left occupy the same strip, so they must take turns. Outcome and report stay in members
 * for the caller to read afterwards.
 */
#include "update/DlExe.h"

#include <QFile>
#include <QLabel>

#include "shell/Fonts.h"

namespace k58 {
namespace {

constexpr int kWidth = 393;
constexpr int kHeight = 140;

// The accessible name follows each new text; set once, it would go stale.
void SetText(QLabel* label, const std::string& text) {
  label->setText(QString::fromStdString(text));
  label->setAccessibleName(label->text());
}

}  // namespace

DlExe::DlExe(AppContext& ctx, const QString& path, QWidget* owner)
    : WorkDialog(owner, QStringLiteral("DL_EXE"), QStringLiteral("バージョンアップ実行中")),
      ctx_(ctx),
      path_(path) {
  setFixedSize(kWidth, kHeight);
  status_ = FixedLabel(this, "Label4", QString(), 14.25, QRect(16, 20, kWidth - 32, 32));
  percent_ = FixedLabel(this, "Label1", QStringLiteral("0"), 20.25, QRect(60, 72, 140, 40));
  percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  percent_->hide();
  unit_ = FixedLabel(this, "Label2", QStringLiteral("％ 経過"), 14.25, QRect(208, 72, 140, 40));
  unit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  unit_->hide();
  left_ = FixedLabel(this, "Label3", QString(), 14.25, QRect(16, 72, kWidth - 32, 40));
  left_->setAlignment(Qt::AlignCenter);
  left_->hide();
}

void DlExe::ShowStatus(const std::string& status, bool percentVisible) {
  SetText(status_, status);
  percent_->setVisible(percentVisible);
  unit_->setVisible(percentVisible);
  left_->hide();
}

// Leaves the percentage as it is, so a ShowStatus with percentVisible false has to come first, or
// the two overlap.
void DlExe::ShowSecondsLeft(int seconds) {
  SetText(left_, SecondsLeftText(seconds));
  left_->show();
}

void DlExe::ShowPercent(const std::string& percent) { SetText(percent_, percent); }

void DlExe::ShowProgress(const std::string& percent) {
  ShowStatus(kSendingStatus, true);
  ShowPercent(percent);
}

void DlExe::Work() {
  succeeded_ = RunFirmwareTransfer(ctx_.session, ctx_.messages,
                                   QFile::encodeName(path_).toStdString(), *this, &report_);
}

}  // namespace k58
