/*
 * Builds the modal window that shows what a restore would change and lets the user go on or stop.
 * The constructor lays out the labels, the list and the two buttons, then Fill compares the
 * adapter's settings with the backup and adds the rows. Nothing is sent from here: the caller
 * learns the choice from the dialog's accepted or rejected result.
 */
#include "shell/RestoreDiff.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "settings/SettingsWords.h"
#include "shell/SettingsFiles.h"

namespace k58 {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 420;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAccessibleName(text);
  // File paths and texts from the backup end up in these labels, so nothing in them may be read as
  // markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QLatin1String(name));
  button->setAccessibleName(button->text());
  button->setMinimumWidth(96);
  return button;
}

// The setting as the dialogs name it; the register where none does.
QString Setting(const EntryPlace& place) {
  // An empty label means that no dialog names the setting.
  const std::string label = FullLabel(place);
  return Q(label.empty() ? std::string(place.reg) : label);
}

}  // namespace

RestoreDiff::RestoreDiff(const SettingsImage& adapter, const Backup& backup,
                         const std::string& path, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("RestoreDiff"));
  setWindowTitle(QString::fromUtf8(kRestoreFileTitle));
  setAccessibleName(windowTitle());
  setModal(true);
  setAttribute(Qt::WA_QuitOnClose, false);

  // Which adapter the file came from, so that with several a person sees
  // whether it belongs to this one.
  const std::string from = AdapterText(backup.adapter);
  // All four texts go in through one arg call, which replaces the markers in a single pass. A path
  // that itself contains "%2" therefore stays as it is, where chained calls would put the next
  // text into it.
  auto* file = MakeLabel(this, "Label1",
                         QStringLiteral("ファイル: %1\n%2 のバックアップ（%3）\n取得元のＴＡ: %4")
                             .arg(Q(path), Q(backup.ati3), Q(backup.date),
                                  from.empty() ? QStringLiteral("記録なし") : Q(from)));
  file->setWordWrap(true);
  auto* heading = MakeLabel(this, "Label2", QStringLiteral("復元すると次の設定が変わります。"));
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("List1"));
  list_->setAccessibleName(heading->text());
  heading->setBuddy(list_);
  list_->setHeaderLabels(
      {QStringLiteral("設定項目"), QStringLiteral("現在の設定"), QStringLiteral("ファイルの設定")});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->header()->setStretchLastSection(true);
  list_->setColumnWidth(0, 330);
  list_->setColumnWidth(1, 180);
  // Empty for now, because the number of differences is known only after Fill. Its accessible name
  // was taken from the empty text too, so both are set again below.
  auto* count = MakeLabel(this, "Label3", QString());

  auto* restore = MakeButton(this, "Command1", "復元");
  auto* cancel = MakeButton(this, "Command2", "ｷｬﾝｾﾙ");
  // Enter does not overwrite the adapter by accident.
  restore->setAutoDefault(false);
  cancel->setDefault(true);
  connect(restore, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(count, 1);
  buttons->addWidget(restore);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(file);
  layout->addWidget(heading);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  // Needs list_ to exist, and must run before differences_ is read for the count.
  Fill(adapter, backup);
  const QString counted = differences_ == 0 ? QStringLiteral("違いはありません。")
                                            : QStringLiteral("違い %1 件").arg(differences_);
  count->setText(counted);
  count->setAccessibleName(counted);
  setFixedSize(kWidth, kHeight);
  // With the focus here the space bar also cancels, as Enter does.
  cancel->setFocus();
}

void RestoreDiff::Fill(const SettingsImage& adapter, const Backup& backup) {
  const BackupDifferences found = CompareWithBackup(adapter, backup);
  // Only changed settings are counted, not the explaining rows added below. With 3 changed, 1 held
  // otherwise and 2 notes the list has six rows and the count reads "違い 3 件".
  differences_ = static_cast<int>(found.changed.size());
  for (const EntryDifference& d : found.changed) {
    // The list owns the rows and they hold their own text, so found may go when Fill returns.
    auto* row = new QTreeWidgetItem(list_, {Setting(*d.place), Q(d.adapter), Q(d.file)});
    // The whole text where a column cuts it short, and the register.
    row->setToolTip(
        0, row->text(0) + QStringLiteral(" (") + Q(std::string(d.place->reg)) + QLatin1Char(')'));
    row->setToolTip(1, row->text(1));
    row->setToolTip(2, row->text(2));
  }
  for (const HeldOtherwise& held : found.heldOtherwise) {
    auto* row = new QTreeWidgetItem(
        list_, {Setting(*held.place) + QStringLiteral(": ファイルの値 ") + Q(held.file) +
                QStringLiteral(" はＴＡのファームウェアでは保持できないため ") + Q(held.held) +
                QStringLiteral(" を復元します")});
    // The span is kept by the view, so it can be set only once the row belongs to a list; the
    // constructor call above has put it there.
    row->setFirstColumnSpanned(true);
    row->setToolTip(0, row->text(0) + QStringLiteral(" (") + Q(std::string(held.place->reg)) +
                           QLatin1Char(')'));
  }
  for (const EntryNote& note : found.notes) {
    // Either the firmware lacks the setting and the file's value is left out, or the file lacks it
    // and the adapter keeps its own.
    const QString why = note.firmwareLacks
                            ? QStringLiteral("ＴＡのファームウェアにないため復元しません")
                            : QStringLiteral("ファイルにないため現在の設定のままです");
    auto* row = new QTreeWidgetItem(list_, {Setting(*note.place) + QStringLiteral(": ") + why});
    row->setFirstColumnSpanned(true);
    row->setToolTip(0, row->text(0) + QStringLiteral(" (") + Q(std::string(note.place->reg)) +
                           QLatin1Char(')'));
  }
}

}  // namespace k58
