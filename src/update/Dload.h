#pragma once

#include <QString>
#include <QStringList>

#include "shell/ChildDialog.h"

class QComboBox;
class QFileSystemModel;
class QFileSystemWatcher;
class QLineEdit;
class QListView;
class QModelIndex;
class QSortFilterProxyModel;
class QStringListModel;
class QTreeView;

namespace k58 {

// "バージョンアップ": the user picks the firmware file from the folders of the
// computer, confirms, and the transfer runs; the program ends afterwards.
class Dload : public ChildDialog {
  Q_OBJECT
 public:
  // The roots the drive list offers: the file-system root, the home folder
  // and the mounted removable media.
  static QStringList Roots();

  Dload(AppContext& ctx, QWidget* parentWindow, QStringList roots = Roots());

  // The folder the lists show (Dir1's path).
  QString Folder() const { return folder_; }

 protected:
  void Unloading() override;
  // A hand on the folder tree stops it following the current folder.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLists(QWidget* client);
  void BuildChoice(QWidget* client);
  void DriveChosen(int index);
  void FolderChosen(const QModelIndex& index);
  void ShowFolder(const QString& path);
  // Scrolls the tree to the current folder while the folders above it are
  // still being loaded and sorted, which moves its row.
  void RevealFolder();
  void OpenFolder(const QString& path);
  void ListFiles();
  void PatternTyped(const QString& text);
  void SetPattern(const QString& pattern);
  void FileChosen(const QModelIndex& index);
  void StartClicked();
  void CancelClicked();

  QStringList roots_;
  QString folder_;
  QString revealing_;  // the folder the tree is kept scrolled to while it loads
  QFileSystemModel* folders_;
  QSortFilterProxyModel* folderNames_ = nullptr;  // what Dir1 shows of folders_
  QStringListModel* files_;
  QStringList patterns_;
  QFileSystemWatcher* folderWatch_;
  QTreeView* dir1_ = nullptr;
  QComboBox* drive1_ = nullptr;
  QListView* file1_ = nullptr;
  QComboBox* combo1_ = nullptr;
  QLineEdit* text1_ = nullptr;
};

}  // namespace k58
