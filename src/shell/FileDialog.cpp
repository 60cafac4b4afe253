#include "shell/FileDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QTreeView>
#include <QUrl>

namespace k58 {
namespace {

constexpr int kDateColumn = 3;  // of the file-system model: the time last changed

// The file list's times in Japanese, whatever the system's locale (C.UTF-8
// gives English ones).
class JapaneseDates final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == kDateColumn) {
      if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
        const QDateTime changed = files->lastModified(mapToSource(index));
        if (changed.isValid())
          return QLocale(QLocale::Japanese, QLocale::Japan).toString(changed, kDateFormat);
      }
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  static constexpr const char* kDateFormat = "yyyy/MM/dd H:mm";
};

// Settings files carry their time and reason at the end of their names, so
// the list shows them whole: detail view, the name column as wide as the
// longest name, nothing elided.
void ShowWholeNames(QFileDialog& dialog) {
  dialog.setViewMode(QFileDialog::Detail);
  for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
    view->setTextElideMode(Qt::ElideNone);
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* files = dialog.findChild<QFileSystemModel*>();
  if (details && files) {
    // The dialog restores the widths a previous one left; the names, sizes,
    // types and times are measured again once a folder's entries are in.
    QObject::connect(files, &QFileSystemModel::directoryLoaded, details, [details] {
      for (int column = 0; column < details->header()->count(); ++column)
        details->resizeColumnToContents(column);
    });
  }
  const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
  QSize size(900, 520);
  if (screen) size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
  dialog.resize(size);
}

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
  dialog.setProxyModel(new JapaneseDates(&dialog));
  ShowWholeNames(dialog);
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
