#include "shell/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QUrl>

namespace k58 {
namespace {

constexpr const char* kFilter = "設定ファイル (*.json);;すべてのファイル (*)";

// Qt's own dialog, so the folders offered beside the list are always there,
// with its captions in Japanese whatever translations are installed. It asks
// itself before a file is replaced, so "No" goes back to choosing a name.
void Prepare(QFileDialog& dialog, const FileDialog::Request& request, bool save) {
  dialog.setObjectName(QStringLiteral("FileDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(QString::fromUtf8(kFilter));
  if (save) dialog.setDefaultSuffix(QStringLiteral("json"));
  dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("フォルダ:"));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
  dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
  dialog.setLabelText(QFileDialog::Accept, save ? QStringLiteral("保存") : QStringLiteral("開く"));
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("ｷｬﾝｾﾙ"));
  QList<QUrl> places;
  for (const QString& place : request.places) {
    if (QDir(place).exists()) places << QUrl::fromLocalFile(place);
  }
  dialog.setSidebarUrls(places);
  dialog.setDirectory(request.folder);
  if (save) dialog.selectFile(request.name);
}

}  // namespace

FileDialog& FileDialog::Instance() {
  static FileDialog instance;
  return instance;
}

QString FileDialog::SaveFileName(QWidget* parent, const Request& request) {
  return Ask(parent, request, true);
}

QString FileDialog::OpenFileName(QWidget* parent, const Request& request) {
  return Ask(parent, request, false);
}

QString FileDialog::Ask(QWidget* parent, const Request& request, bool save) {
  last_ = request;
  if (next_) {
    const QString name = *next_;
    next_.reset();
    return name;
  }
  QFileDialog dialog(parent, request.caption);
  Prepare(dialog, request, save);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace k58
