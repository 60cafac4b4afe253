#include "update/Dload.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStorageInfo>
#include <QStringListModel>
#include <QTimer>
#include <QTreeView>

#include "shell/Fonts.h"
#include "update/DlExe.h"
#include "update/UpdateSelection.h"

namespace k58 {
namespace {

constexpr int kClientWidth = 557;
constexpr int kClientHeight = 328;
constexpr int kLeft = 16;
constexpr int kRight = 292;
constexpr int kColumnWidth = 249;
constexpr int kListTop = 32;
constexpr int kListHeight = 140;
// 32 + 140 + 6 = 178, the top of the row below both lists.
constexpr int kBelowLists = kListTop + kListHeight + 6;

// Where desktops mount removable media.
bool IsRemovableMount(const QString& root) {
  // The closing slash counts: "/media/usb" matches, a volume mounted at "/mnt" itself does not.
  for (const char* place : {"/media/", "/run/media/", "/mnt/"})
    if (root.startsWith(QLatin1String(place))) return true;
  return false;
}

// Listing a folder takes read permission and reaching its entries takes execute permission, so
// both are required.
bool CanEnter(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() && info.isReadable() && info.isExecutable();
}

std::vector<std::string> ToStd(const QStringList& list) {
  std::vector<std::string> result;
  for (const QString& s : list) result.push_back(s.toStdString());
  return result;
}

// The file-system model has four columns (name, size, type, date) where the
// tree shows only the name, and a screen reader must meet only what is shown:
// each folder as one item named by its name.
class FolderNames : public QSortFilterProxyModel {
 public:
  FolderNames(QFileSystemModel* folders, QObject* parent, QString caption)
      : QSortFilterProxyModel(parent), caption_(std::move(caption)) {
    setSourceModel(folders);
  }

  // The tree's header is hidden, but assistive technology still reads it.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0) return caption_;
    return QSortFilterProxyModel::headerData(section, orientation, role);
  }

 protected:
  // Dropping the other columns here takes them out of the model itself, where hiding them in the
  // view would leave them for assistive technology.
  bool filterAcceptsColumn(int column, const QModelIndex&) const override { return column == 0; }

 private:
  QString caption_;
};

template <typename W>
W* Place(W* widget, const char* name, const QString& accessibleName, const QRect& rect) {
  widget->setObjectName(QLatin1String(name));
  widget->setAccessibleName(accessibleName);
  widget->setGeometry(rect);
  return widget;
}

QLabel* MakeLabel(QWidget* client, const char* name, const char* caption, const QRect& rect) {
  const QString text = QString::fromUtf8(caption);
  return Place(new QLabel(text, client), name, text, rect);
}

QPushButton* MakeButton(QWidget* client, const char* name, const char* caption, const QRect& rect) {
  const QString text = QString::fromUtf8(caption);
  auto* button = Place(new QPushButton(text, client), name, text, rect);
  // Qt makes buttons in a dialog auto-default, and Enter in a text field could then press one;
  // here that might start an update.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

Dload::Dload(AppContext& ctx, QWidget* parentWindow, QStringList roots)
    : ChildDialog(ctx, parentWindow, QStringLiteral("DLOAD"), QStringLiteral("バージョンアップ"),
                  10, QStringLiteral("HELP_DLOAD"), false),
      roots_(std::move(roots)),
      folders_(new QFileSystemModel(this)),
      files_(new QStringListModel(this)),
      folderWatch_(new QFileSystemWatcher(this)) {
  SetClientSize(kClientWidth, kClientHeight);
  QWidget* client = ClientArea();
  auto* line = new QFrame(client);
  line->setObjectName(QStringLiteral("Line1"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, 0, kClientWidth, 2);
  // The order matters: BuildChoice sets the pattern while folder_ is still empty, so nothing is
  // listed until ShowFolder opens the first folder, already filtered.
  BuildLists(client);
  BuildChoice(client);
  ShowFolder(QDir::currentPath());
}

void Dload::BuildLists(QWidget* client) {
  QLabel* dirLabel =
      MakeLabel(client, "Label2", "ディレクトリ", QRect(kLeft, 10, kColumnWidth, 20));
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  folders_->setRootPath(QStringLiteral("/"));
  folderNames_ = new FolderNames(folders_, this, dirLabel->text());
  dir1_ = Place(new QTreeView(client), "Dir1", dirLabel->text(),
                QRect(kLeft, kListTop, kColumnWidth, kListHeight));
  dir1_->setModel(folderNames_);
  dir1_->setHeaderHidden(true);
  dirLabel->setBuddy(dir1_);
  connect(dir1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { FolderChosen(current); });
  // The model fills and sorts each folder in the background after the tree
  // was scrolled; its rows move until the folders above the current one are
  // in. A folder the user opens meanwhile leaves the tree where they put it.
  connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    if (!revealing_.isEmpty() &&
        (revealing_ + QLatin1Char('/'))
            .startsWith(loaded.endsWith(QLatin1Char('/')) ? loaded : loaded + '/'))
      RevealFolder();
  });
  connect(folderNames_, &QAbstractItemModel::layoutChanged, this, &Dload::RevealFolder);
  for (QObject* touched :
       {static_cast<QObject*>(dir1_->viewport()), static_cast<QObject*>(dir1_->verticalScrollBar()),
        static_cast<QObject*>(dir1_)})
    touched->installEventFilter(this);

  drive1_ = Place(new QComboBox(client), "Drive1", QString(),
                  QRect(kLeft, kBelowLists, kColumnWidth, 24));
  drive1_->addItems(roots_);
  // A drop-down keeps the name Qt gives it: its shown entry.
  drive1_->setAccessibleName(QString());
  connect(drive1_, &QComboBox::activated, this, &Dload::DriveChosen);

  QLabel* fileLabel = MakeLabel(client, "Label1", "ファイル", QRect(kRight, 10, kColumnWidth, 20));
  // The list holds exactly the names it shows, at its top level: a view of a
  // folder inside a file-system model offers assistive technology the
  // model's top level instead (its first entry only).
  file1_ = Place(new QListView(client), "File1", fileLabel->text(),
                 QRect(kRight, kListTop, kColumnWidth, kListHeight));
  file1_->setModel(files_);
  file1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(folderWatch_, &QFileSystemWatcher::directoryChanged, this, &Dload::ListFiles);
  fileLabel->setBuddy(file1_);
  // A file is chosen by selecting it (a click, the arrow keys), never by the
  // cursor that Tab puts on the first entry without selecting it.
  connect(file1_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected) {
            if (!selected.indexes().isEmpty()) FileChosen(selected.indexes().constFirst());
          });
}

void Dload::BuildChoice(QWidget* client) {
  const QString pattern = QLatin1String(kDefaultUpdatePattern);
  combo1_ = Place(new QComboBox(client), "Combo1", QString(),
                  QRect(kRight, kBelowLists, kColumnWidth, 24));
  combo1_->setEditable(true);
  // Enter would otherwise add each typed pattern to the drop-down as a new entry.
  combo1_->setInsertPolicy(QComboBox::NoInsert);
  combo1_->addItem(pattern);
  combo1_->setEditText(pattern);
  combo1_->setAccessibleName(QString());
  combo1_->lineEdit()->setObjectName(QStringLiteral("Combo1_edit"));
  // textEdited stays silent for setText, so the correction made in PatternTyped does not call it
  // again.
  connect(combo1_->lineEdit(), &QLineEdit::textEdited, this, &Dload::PatternTyped);
  connect(combo1_, &QComboBox::activated, this, [this] { SetPattern(combo1_->currentText()); });
  SetPattern(pattern);

  QLabel* textLabel = MakeLabel(client, "Label3", "バージョンアップファイル",
                                QRect(kRight, kBelowLists + 30, kColumnWidth, 18));
  text1_ = Place(new QLineEdit(client), "Text1", textLabel->text(),
                 QRect(kRight, kBelowLists + 48, kColumnWidth, 22));
  text1_->setReadOnly(true);
  textLabel->setBuddy(text1_);

  QPushButton* start = MakeButton(client, "Command2", "バージョンアップ開始",
                                  QRect(kRight, kBelowLists + 76, kColumnWidth, 33));
  start->setFont(UiFont(kPGothic, 14.25));
  connect(start, &QPushButton::clicked, this, &Dload::StartClicked);
  QPushButton* cancel = MakeButton(client, "Command1", "ｷｬﾝｾﾙ",
                                   QRect(kClientWidth - 16 - 96, kClientHeight - 34, 96, 26));
  connect(cancel, &QPushButton::clicked, this, &Dload::CancelClicked);
}

QStringList Dload::Roots() {
  // "/" comes first, so every absolute path lies under at least one root. The checks below keep an
  // entry from appearing twice, for instance when the home folder is "/".
  QStringList roots{QStringLiteral("/")};
  const QString home = QDir::homePath();
  if (!roots.contains(home)) roots << home;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    if (IsRemovableMount(root) && !roots.contains(root)) roots << root;
  }
  return roots;
}

void Dload::DriveChosen(int index) {
  // value() gives an empty string for an index out of range, which the next test catches.
  const QString root = roots_.value(index);
  if (root.isEmpty() || !CanEnter(root)) {
    // A medium that is gone or closed to us: back to where the folder is.
    drive1_->setCurrentIndex(static_cast<int>(RootOf(folder_.toStdString(), ToStd(roots_))));
    return;
  }
  ShowFolder(root);
}

void Dload::FolderChosen(const QModelIndex& index) {
  if (!index.isValid()) return;
  const QString path = folders_->filePath(folderNames_->mapToSource(index));
  if (path != revealing_) revealing_.clear();
  OpenFolder(path);
}

void Dload::RevealFolder() {
  if (revealing_.isEmpty() || revealing_ != folder_) return;
  // After the view has laid out the rows the model just gave it.
  QTimer::singleShot(0, this, [this] {
    const QModelIndex index = folderNames_->mapFromSource(folders_->index(revealing_));
    if (index.isValid() && index == dir1_->currentIndex()) dir1_->scrollTo(index);
  });
}

void Dload::OpenFolder(const QString& path) {
  // Besides sparing a second listing, this ends the round trip from ShowFolder, whose
  // setCurrentIndex reports the same folder through FolderChosen.
  if (path == folder_) return;
  // Only the open folder is watched; folder_ is empty just before the first one is opened.
  if (!folder_.isEmpty()) folderWatch_->removePath(folder_);
  folder_ = path;
  folderWatch_->addPath(path);
  ListFiles();
}

void Dload::ListFiles() {
  // Name filters match whatever the case, as "*.BIN" should.
  const QStringList names =
      QDir(folder_).entryList(patterns_, QDir::Files, QDir::Name | QDir::IgnoreCase);
  // Setting the list resets the model and loses the selection, so a folder change that leaves the
  // matching names alone must not do it.
  if (names != files_->stringList()) files_->setStringList(names);
}

// Shows path in the folder tree under the root that holds it, and its files.
void Dload::ShowFolder(const QString& path) {
  const auto drive = static_cast<int>(RootOf(path.toStdString(), ToStd(roots_)));
  drive1_->setCurrentIndex(drive);
  dir1_->setRootIndex(folderNames_->mapFromSource(folders_->index(roots_.value(drive))));
  revealing_ = path;
  OpenFolder(path);
  const QModelIndex index = folderNames_->mapFromSource(folders_->index(path));
  dir1_->setCurrentIndex(index);
  dir1_->scrollTo(index);
}

void Dload::PatternTyped(const QString& text) {
  // UTF-16 units match the way QLineEdit counts its cursor position, so the caret can be adjusted
  // along with the text.
  std::u16string filtered = text.toStdU16String();
  int caret = combo1_->lineEdit()->cursorPosition();
  if (FilterPatternText(filtered, caret)) {
    combo1_->lineEdit()->setText(QString::fromStdU16String(filtered));
    // setText moves the cursor to the end, so the caret is put back afterwards.
    combo1_->lineEdit()->setCursorPosition(caret);
  }
  SetPattern(combo1_->lineEdit()->text());
}

void Dload::SetPattern(const QString& pattern) {
  // An emptied pattern lists every file, as an empty filter does elsewhere.
  patterns_ = pattern.isEmpty() ? QStringList() : QStringList{pattern};
  // While the window is being built there is no folder yet, and the pattern is only stored.
  if (!folder_.isEmpty()) ListFiles();
}

void Dload::FileChosen(const QModelIndex& index) {
  // Losing the current entry leaves the path field as it is, so the last chosen file stays
  // selected for the update even when the list changes.
  if (!index.isValid()) return;
  text1_->setText(QString::fromStdString(
      ChosenPath(folder_.toStdString(), index.data().toString().toStdString())));
}

void Dload::StartClicked() {
  AppContext& ctx = Context();
  const QString path = text1_->text();
  const bool ran = StartUpdate(ctx.session, ctx.messages, ctx.backups, path.toStdString(),
                               [&](TransferReport& report) {
                                 DlExe transfer(ctx, path, this);
                                 transfer.exec();
                                 report = transfer.Report();
                                 return transfer.UpdateSucceeded();
                               });
  if (!ran) return;
  // The adapter has to be found anew: the program ends.
  QWidget* main = ParentWindow();
  close();
  if (main) main->close();
}

void Dload::CancelClicked() {
  Session& session = Context().session;
  Messages& messages = Context().messages;
  close();
  // Shown after close(), so the message does not appear over this window. Both references were
  // taken from the context beforehand and do not depend on the window.
  if (session.AdapterMode == kUpdateIncomplete) messages.Show(StandardBox::UpdateIncomplete);
}

void Dload::Unloading() { hide(); }

bool Dload::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
      revealing_.clear();
      break;
    default:
      break;
  }
  return ChildDialog::eventFilter(watched, event);
}

}  // namespace k58
