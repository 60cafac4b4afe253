/*
 * Runs the restore from inside a modal window and shows how far it has got. Work sends the backup
 * through SendSettingsFile, whose callback updates the percentage, and keeps the result for
 * Outcome.
 */
#include "shell/RestoreProgress.h"

#include <QLabel>

#include "shell/Fonts.h"
#include "shell/SettingsFiles.h"

namespace k58 {
namespace {

constexpr int kWidth = 393;
constexpr int kHeight = 140;

}  // namespace

// The context and backup are held by reference, so both must outlive the window.
RestoreProgress::RestoreProgress(AppContext& ctx, const Backup& backup, QWidget* owner)
    : WorkDialog(owner, QStringLiteral("RestoreProgress"), QStringLiteral("設定を復元中")),
      ctx_(ctx),
      backup_(backup) {
  setFixedSize(kWidth, kHeight);
  FixedLabel(this, "Label1", QStringLiteral("設定を書き込み中です．．．"), 14.25,
             QRect(16, 20, kWidth - 32, 32));
  percent_ = FixedLabel(this, "Label2", QStringLiteral(" 0"), 20.25, QRect(60, 72, 140, 40));
  percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FixedLabel(this, "Label3", QStringLiteral("％ 経過"), 14.25, QRect(208, 72, 140, 40))
      ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void RestoreProgress::ShowProgress(int sent, int total) {
  // Division rounds down and a total of 0 shows 0. Counts arrive before each line goes out, so
  // with 12 lines the last call is 11 of 12, shown as 91.
  const int percent = total > 0 ? sent * 100 / total : 0;
  percent_->setText(QStringLiteral(" %1").arg(percent));
  percent_->setAccessibleName(percent_->text());
}

void RestoreProgress::Work() {
  outcome_ = SendSettingsFile(ctx_.session, backup_,
                              [this](int sent, int total) { ShowProgress(sent, total); });
}

}  // namespace k58
