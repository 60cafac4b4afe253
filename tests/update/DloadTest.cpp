/*
 * Drives the firmware file dialog and its progress window through their real widgets, found by
 * object name, and checks what a user or a screen reader would meet. Most dialog tests build a
 * DloadRig, which fills a temporary folder, makes it the current one and opens the dialog from the
 * main window; the rig's recorded messages and device output then show what the dialog did. Folder
 * contents are loaded in the background, so tests wait for the list before they click in it. The
 * current folder belongs to the whole process and has to be put back after each test.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <initializer_list>

#include "../shell/UiRig.h"
#include "../startup/TempDir.h"
#include "shell/Main.h"
#include "update/DlExe.h"
#include "update/Dload.h"

namespace k58 {
namespace {

// Gives null when the window is null and also when no child of type W has that name. Listed and
// ClickItem use the result unchecked, so the dialog must have been found first.
template <typename W>
W* Find(QWidget* window, const char* name) {
  return window ? window->findChild<W*>(QLatin1String(name)) : nullptr;
}

// Hidden windows are passed over, so a dialog that has been closed counts as gone even while its
// object still exists. The cancel test and the clean-up loop in ~DloadRig both rely on this.
QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
  return nullptr;
}

// The names File1 lists, in its order.
QStringList Listed(QWidget* dload) {
  auto* list = Find<QListView>(dload, "File1");
  QStringList names;
  // Rows are counted below the view's root index, because the model may hold more than the folder
  // on show.
  for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
    names << list->model()->index(row, 0, list->rootIndex()).data().toString();
  // Sorting makes the result independent of the view's order, so expected lists must be written in
  // this order too: fw.bin comes before FW2.BIN because case is ignored and '.' sorts before '2'.
  names.sort(Qt::CaseInsensitive);
  return names;
}

// Waits until File1 lists exactly these files.
bool ListsSoon(QWidget* dload, const QStringList& names) {
  // At most 200 rounds of 10 ms, about two seconds. qWait runs the event loop, without which the
  // model could not deliver its rows; the comparison after the loop decides the result.
  for (int i = 0; i < 200 && Listed(dload) != names; ++i) QTest::qWait(10);
  return Listed(dload) == names;
}

// The view's index of a path: the folder tree's through its file-system
// model, the file list's by the file's name.
QModelIndex IndexOf(QAbstractItemView* view, const QString& path) {
  // A proxy's own indexes differ from those of the model under it, so the path is looked up in the
  // source model and mapped back. The cast requires that source to be a QFileSystemModel.
  if (auto* proxy = qobject_cast<QAbstractProxyModel*>(view->model()))
    return proxy->mapFromSource(static_cast<QFileSystemModel*>(proxy->sourceModel())->index(path));
  const QString name = QFileInfo(path).fileName();
  for (int row = 0; row < view->model()->rowCount(); ++row)
    if (view->model()->index(row, 0).data().toString() == name) return view->model()->index(row, 0);
  // An invalid index means the name is not listed yet. Tests therefore call ListsSoon before they
  // click a file.
  return {};
}

void ClickItem(QAbstractItemView* view, const QString& path) {
  const QModelIndex index = IndexOf(view, path);
  // Scrolling comes first because visualRect is in viewport coordinates, and a click outside the
  // visible part would miss the item. The click goes to the viewport, the widget that takes an
  // item view's mouse events.
  view->scrollTo(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// The current folder holds some files; the main window opens DLOAD with its
// button, as the user does.
struct DloadRig {
  // The files are chosen for the filters: two .bin names in different case, one other extension,
  // and "ab" beside "abc" to tell an exact pattern from one with a wildcard. The inner file shows
  // that a change of folder reaches the list.
  DloadRig() {
    for (const char* name : {"fw.bin", "FW2.BIN", "notes.txt", "ab", "abc"})
      TempDir::Write(dir.File(name), std::string(100, 'x'));
    std::filesystem::create_directory(dir.Path() / "sub");
    TempDir::Write(dir.File("sub/inner.bin"), "y");
    // Saved before the change, since the destructor needs it to leave the process where it was.
    previous = QDir::currentPath();
    QDir::setCurrent(Folder());
    // The button is given a factory that passes this rig's roots, so the drive list holds the same
    // three entries on any machine.
    main.RegisterDialog(QStringLiteral("Command8"), [this](AppContext& ctx, QWidget* parent) {
      return new Dload(ctx, parent, roots);
    });
    main.show();
    // Forgets what was written up to now, so that an empty Written() later means the dialog sent
    // nothing.
    rig.device.ClearRecord();
  }
  ~DloadRig() {
    QDir::setCurrent(previous);
    // The dialog outlives a test that leaves it open; the next must not find it.
    while (QWidget* left = TopLevel("DLOAD")) left->close();
    rig.session.AdapterMode = kNotConnected;
    main.close();
    Settle();
  }
  QString Folder() const { return QString::fromStdString(dir.Path().string()); }
  // Null when the click brought up no visible dialog, which is why the tests assert on the result
  // before using it.
  QWidget* Open() {
    main.findChild<QPushButton*>(QStringLiteral("Command8"))->click();
    Settle();
    return TopLevel("DLOAD");
  }

  // The order of the members matters: roots calls Folder(), which reads dir, and main is built
  // from rig.ctx. Destruction runs backwards, so the window goes before the rig it refers to, and
  // the folder goes last.
  TempDir dir;
  QString previous;
  QStringList roots{QStringLiteral("/"), Folder(), Folder() + QStringLiteral("/gone")};
  UiRig rig;
  Main main{rig.ctx};
};

TEST(Dload, OpensInTheCurrentFolderListingBinFilesWhateverTheirCase) {
  DloadRig t;
  QWidget* dload = t.Open();
  ASSERT_TRUE(dload);
  EXPECT_EQ(dload->windowTitle(), QStringLiteral("バージョンアップ"));
  EXPECT_FALSE(t.main.isVisible());
  EXPECT_EQ(static_cast<Dload*>(dload)->Folder(), t.Folder());
  EXPECT_TRUE(ListsSoon(dload, {QStringLiteral("fw.bin"), QStringLiteral("FW2.BIN")}));
  auto* combo = Find<QComboBox>(dload, "Combo1");
  EXPECT_EQ(combo->currentText(), QStringLiteral("*.BIN"));
  ASSERT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("*.BIN"));
  auto* text1 = Find<QLineEdit>(dload, "Text1");
  EXPECT_TRUE(text1->isReadOnly());
  EXPECT_TRUE(text1->text().isEmpty());
  // Both "/" and the folder itself are roots that contain the current folder; the closer one is
  // selected.
  EXPECT_EQ(Find<QComboBox>(dload, "Drive1")->currentText(), t.Folder());
  EXPECT_DOUBLE_EQ(Find<QPushButton>(dload, "Command2")->font().pointSizeF(), 14.25);

  // Every control by its form name, and a name a screen reader can say.
  const std::pair<const char*, const char*> named[] = {
      {"Label2", "ディレクトリ"},
      {"Dir1", "ディレクトリ"},
      {"Label1", "ファイル"},
      {"File1", "ファイル"},
      {"Label3", "バージョンアップファイル"},
      {"Text1", "バージョンアップファイル"},
      {"Command2", "バージョンアップ開始"},
      {"Command1", "ｷｬﾝｾﾙ"},
  };
  for (const auto& [name, accessible] : named) {
    // Looked up as plain QWidget because the names belong to labels, views, a line edit and
    // buttons alike.
    auto* w = Find<QWidget>(dload, name);
    ASSERT_TRUE(w) << name;
    EXPECT_EQ(w->accessibleName(), QString::fromUtf8(accessible)) << name;
  }
  // The drop-downs keep the names Qt gives them: their shown entries.
  EXPECT_TRUE(Find<QComboBox>(dload, "Drive1")->accessibleName().isEmpty());
  EXPECT_TRUE(Find<QWidget>(dload, "Line1"));

  // The action is triggered directly, without a key press. Comparing the whole vector also proves
  // that help was asked for once.
  dload->findChild<QAction*>(QStringLiteral("HELP_DLOAD"))->trigger();
  EXPECT_EQ(t.rig.help.contexts, std::vector<int>{10});
}

// The folder tree shows the current folder: selected, and scrolled to it
// once the tree has loaded the folders above it, however far down it lies.
TEST(Dload, TheFolderTreeOpensScrolledToTheCurrentFolder) {
  TempDir top;
  // Two padded digits (d05, d35) make the order by name equal the order by number, which puts d35
  // far below the first rows.
  for (int i = 0; i < 40; ++i)
    std::filesystem::create_directories(
        top.Path() / QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
  const std::filesystem::path deep = top.Path() / "d35" / "inner";
  std::filesystem::create_directories(deep);
  const QString previous = QDir::currentPath();
  // Has to happen before the dialog is built, because the dialog opens in the current folder.
  QDir::setCurrent(QString::fromStdString(deep.string()));
  UiRig rig;
  Main main{rig.ctx};
  // From the file system's root, as a person's folder is reached.
  const QStringList roots{QStringLiteral("/")};
  QPointer<Dload> dload = new Dload(rig.ctx, &main, roots);
  dload->OpenAtParent();
  auto* tree = Find<QTreeView>(dload, "Dir1");
  const QModelIndex current = IndexOf(tree, QString::fromStdString(deep.string()));
  EXPECT_EQ(tree->currentIndex(), current);
  // The model loads and sorts the folders above it in the background: the
  // tree still shows it once that is done.
  auto loaded = [&](const std::filesystem::path& folder) {
    QFileSystemModel* model = static_cast<QFileSystemModel*>(
        static_cast<QAbstractProxyModel*>(tree->model())->sourceModel());
    const QModelIndex index = model->index(QString::fromStdString(folder.string()));
    return !model->canFetchMore(index);
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return loaded("/") && loaded(top.Path()); }, 3000));
  // canFetchMore turns false as soon as a folder's listing has been requested. The rows and their
  // sorting follow through the event loop, so it gets another 300 ms before the position is read.
  QTest::qWait(300);
  const QRect shown = tree->visualRect(tree->currentIndex());
  // The whole row must lie inside the viewport; a row cut off at the edge fails.
  EXPECT_TRUE(shown.isValid() && tree->viewport()->rect().contains(shown))
      << "the tree shows " << tree->indexAt(QPoint(1, 1)).data().toString().toStdString()
      << " first";
  dload->close();
  Settle();
  // No DloadRig does this here. The checks above are EXPECTs, which let the test run on, so a
  // failed one still gets this far.
  QDir::setCurrent(previous);
}

TEST(Dload, TypedPatternLosesPathCharactersAndFiltersTheList) {
  DloadRig t;
  QWidget* dload = t.Open();
  ASSERT_TRUE(dload);
  QLineEdit* edit = Find<QComboBox>(dload, "Combo1")->lineEdit();
  // With the old pattern selected, the first key replaces it. Three keys are typed and the colon
  // is dropped, so the text is "ab" and the cursor stands at 2, behind the last character.
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("a:b"));
  EXPECT_EQ(edit->text(), QStringLiteral("ab"));
  EXPECT_EQ(edit->cursorPosition(), 2);
  EXPECT_TRUE(ListsSoon(dload, {QStringLiteral("ab")}));  // not "abc": no wildcard

  // Typed at the cursor, this makes the pattern "ab*", which matches both names.
  QTest::keyClicks(edit, QStringLiteral("*"));
  EXPECT_TRUE(ListsSoon(dload, {QStringLiteral("ab"), QStringLiteral("abc")}));

  // Choosing the list's entry brings its pattern back.
  auto* combo = Find<QComboBox>(dload, "Combo1");
  combo->setCurrentIndex(0);
  // Qt emits activated for a user's choice and not for setCurrentIndex, so the test has to emit it
  // itself.
  emit combo->activated(0);
  EXPECT_TRUE(ListsSoon(dload, {QStringLiteral("fw.bin"), QStringLiteral("FW2.BIN")}));
}

TEST(Dload, ClickedFileBecomesTheChosenPathAndFoldersChangeTheList) {
  DloadRig t;
  QWidget* dload = t.Open();
  ASSERT_TRUE(dload);
  ASSERT_TRUE(ListsSoon(dload, {QStringLiteral("fw.bin"), QStringLiteral("FW2.BIN")}));
  ClickItem(Find<QListView>(dload, "File1"), t.Folder() + QStringLiteral("/fw.bin"));
  EXPECT_EQ(Find<QLineEdit>(dload, "Text1")->text(), t.Folder() + QStringLiteral("/fw.bin"));

  const QString sub = t.Folder() + QStringLiteral("/sub");
  ClickItem(Find<QTreeView>(dload, "Dir1"), sub);
  // The folder changes at once with the click, while the list below has to be waited for.
  EXPECT_EQ(static_cast<Dload*>(dload)->Folder(), sub);
  EXPECT_TRUE(ListsSoon(dload, {QStringLiteral("inner.bin")}));
  // The choice stays until another file is clicked.
  EXPECT_EQ(Find<QLineEdit>(dload, "Text1")->text(), t.Folder() + QStringLiteral("/fw.bin"));
}

// Tab puts the list's cursor on its first file without choosing it; the
// arrow keys and Space choose, as a click does.
TEST(Dload, FocusAloneChoosesNoFile) {
  DloadRig t;
  QWidget* dload = t.Open();
  ASSERT_TRUE(dload);
  ASSERT_TRUE(ListsSoon(dload, {QStringLiteral("fw.bin"), QStringLiteral("FW2.BIN")}));
  auto* list = Find<QListView>(dload, "File1");
  auto* chosen = Find<QLineEdit>(dload, "Text1");
  // The event is sent straight to the list, so the test does not depend on its window being
  // active.
  QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(list, &tabbedIn);
  EXPECT_TRUE(list->currentIndex().isValid());
  EXPECT_EQ(chosen->text(), QString());
  QTest::keyClick(list, Qt::Key_Space);
  // Taken from the list's own current row, so the test holds whichever file sorts first. It is
  // kept because Down moves the current row, and the last check needs the old path to prove that
  // the choice moved too.
  const QString first = t.Folder() + QLatin1Char('/') + list->currentIndex().data().toString();
  EXPECT_EQ(chosen->text(), first);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(chosen->text(), t.Folder() + QLatin1Char('/') + list->currentIndex().data().toString());
  EXPECT_NE(chosen->text(), first);
}

TEST(Dload, RootThatCannotBeEnteredFallsBackWithoutAWord) {
  DloadRig t;
  QWidget* dload = t.Open();
  ASSERT_TRUE(dload);
  auto* drive = Find<QComboBox>(dload, "Drive1");
  // Index 1 is the rig's folder and index 2 is "gone", which was never created. Choosing it must
  // put the selection back to 1, keep the folder and show no message.
  ASSERT_EQ(drive->currentIndex(), 1);
  drive->setCurrentIndex(2);
  emit drive->activated(2);
  EXPECT_EQ(drive->currentIndex(), 1);
  EXPECT_EQ(static_cast<Dload*>(dload)->Folder(), t.Folder());
  EXPECT_TRUE(t.rig.messages.shown.empty());

  drive->setCurrentIndex(0);
  emit drive->activated(0);
  EXPECT_EQ(static_cast<Dload*>(dload)->Folder(), QStringLiteral("/"));
  auto* tree = Find<QTreeView>(dload, "Dir1");
  EXPECT_EQ(tree->rootIndex(), IndexOf(tree, QStringLiteral("/")));
}

TEST(Dload, CancelBringsTheMainWindowBackAndInUpdateOnlyModeSaysWhy) {
  // Each mode gets a rig of its own, so messages from the first round cannot count in the second.
  for (int mode : {kNormal, kUpdateIncomplete}) {
    SCOPED_TRACE(mode);
    DloadRig t;
    t.rig.session.AdapterMode = mode;
    QWidget* dload = t.Open();
    ASSERT_TRUE(dload);
    // Moving the dialog tells whether the main window comes back where the dialog was last, and
    // not where it stood before. The position is read back after the move, in case the window
    // system adjusted it.
    dload->move(dload->pos() + QPoint(40, 30));
    const QPoint where = dload->pos();
    Find<QPushButton>(dload, "Command1")->click();
    Settle();
    EXPECT_FALSE(TopLevel("DLOAD"));
    EXPECT_TRUE(t.main.isVisible());
    EXPECT_EQ(t.main.pos(), where);
    const auto expected = mode == kUpdateIncomplete
                              ? std::vector<StandardBox>{StandardBox::UpdateIncomplete}
                              : std::vector<StandardBox>{};
    EXPECT_EQ(t.rig.messages.Standard(), expected);
    // The total is compared as well, so that an extra message of another kind fails the test.
    EXPECT_EQ(t.rig.messages.shown.size(), expected.size());
  }
}

TEST(Dload, StartDoesNothingWithoutAFileAndCancelKeepsTheChoice) {
  DloadRig t;
  QWidget* dload = t.Open();
  ASSERT_TRUE(dload);
  auto* start = Find<QPushButton>(dload, "Command2");
  start->click();  // nothing chosen: no question
  EXPECT_TRUE(t.rig.messages.shown.empty());

  ASSERT_TRUE(ListsSoon(dload, {QStringLiteral("fw.bin"), QStringLiteral("FW2.BIN")}));
  ClickItem(Find<QListView>(dload, "File1"), t.Folder() + QStringLiteral("/FW2.BIN"));
  // The answer must be in place before the click, because the question is asked while the click is
  // handled.
  t.rig.messages.answers = {Answer::Cancel};
  start->click();
  Settle();
  EXPECT_EQ(t.rig.messages.shown.size(), 1u);
  EXPECT_EQ(TopLevel("DLOAD"), dload);
  EXPECT_EQ(Find<QLineEdit>(dload, "Text1")->text(), t.Folder() + QStringLiteral("/FW2.BIN"));
  // Cancel must leave no trace: nothing written to the device and the adapter mode as it was.
  EXPECT_TRUE(t.rig.device.Written().empty());
  EXPECT_EQ(t.rig.session.AdapterMode, kNormal);
}

// What a screen reader can reach inside a list, tree or drop-down: the name
// of every accessible item (or header) of the given roles below it, in the
// order it offers them.
QStringList AccessibleItems(QWidget* widget,
                            std::initializer_list<QAccessible::Role> roles = {
                                QAccessible::ListItem, QAccessible::TreeItem, QAccessible::Cell}) {
  QStringList names;
  // Walks depth first. A node with a wanted role gives its name and is not entered; other nodes,
  // such as containers, are searched further. It is a std::function because a lambda cannot call
  // itself by name.
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    for (int i = 0; i < node->childCount(); ++i) {
      QAccessibleInterface* child = node->child(i);
      if (!child) continue;
      if (std::find(roles.begin(), roles.end(), child->role()) != roles.end())
        names << child->text(QAccessible::Name);
      else
        walk(child);
    }
  };
  walk(QAccessible::queryAccessibleInterface(widget));
  return names;
}

TEST(Dload, ScreenReadersReachEveryShownFileFolderAndRootByItsName) {
  // Switches Qt's accessibility on, as a running screen reader would.
  QAccessible::setActive(true);
  DloadRig t;
  for (const char* name : {"AB.BIN", "FW1300.BIN"}) TempDir::Write(t.dir.File(name), "z");
  std::filesystem::create_directory(t.dir.Path() / "sub" / "deeper");
  QWidget* dload = t.Open();
  ASSERT_TRUE(dload);
  const QStringList files{QStringLiteral("AB.BIN"), QStringLiteral("fw.bin"),
                          QStringLiteral("FW1300.BIN"), QStringLiteral("FW2.BIN")};
  ASSERT_TRUE(ListsSoon(dload, files));
  auto* list = Find<QListView>(dload, "File1");
  QStringList reached = AccessibleItems(list);
  reached.sort(Qt::CaseInsensitive);
  // Joined into one std::string so that a failure prints the names readably.
  EXPECT_EQ(reached.join(u'|').toStdString(), files.join(u'|').toStdString());
  // A file put into the folder while the dialog is open is listed and reached.
  TempDir::Write(t.dir.File("LATE.BIN"), "z");
  ASSERT_TRUE(ListsSoon(dload, QStringList(files) << QStringLiteral("LATE.BIN")));
  EXPECT_TRUE(AccessibleItems(list).contains(QStringLiteral("LATE.BIN")));

  // The tree shows the folders from the root down to the current one, each by
  // its name only; open "sub" so that a folder below the current one shows too.
  auto* tree = Find<QTreeView>(dload, "Dir1");
  const QString sub = t.Folder() + QStringLiteral("/sub");
  ClickItem(tree, sub);
  tree->expandAll();
  // The folders opened by expandAll load in the background, so this gives "deeper" up to about two
  // seconds to appear.
  for (int i = 0; i < 200 && !AccessibleItems(tree).contains(QStringLiteral("deeper")); ++i)
    QTest::qWait(10);
  const QStringList folders = AccessibleItems(tree);
  QStringList shown;
  // Builds the expected names from the view itself: parent before children, hidden rows left out,
  // and children visited under expanded rows alone.
  std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
    for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
      const QModelIndex index = tree->model()->index(row, 0, parent);
      if (tree->isRowHidden(row, parent)) continue;
      shown << index.data().toString();
      if (tree->isExpanded(index)) collect(index);
    }
  };
  collect(tree->rootIndex());
  EXPECT_EQ(folders.join(u'|').toStdString(), shown.join(u'|').toStdString());
  // Its hidden header, which screen readers still meet, says what the tree is.
  EXPECT_EQ(AccessibleItems(tree, {QAccessible::ColumnHeader}), QStringList{"ディレクトリ"});

  // The drop-down offers the roots as given and in order, including the one that does not exist.
  EXPECT_EQ(AccessibleItems(Find<QComboBox>(dload, "Drive1")).join(u'|').toStdString(),
            t.roots.join(u'|').toStdString());
}

TEST(DlExe, ShowsOnlyTheStatusLineUntilBlocksAreSent) {
  UiRig rig;
  DlExe window(rig.ctx, QString(), nullptr);
  EXPECT_EQ(window.objectName(), QStringLiteral("DL_EXE"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("バージョンアップ実行中"));
  EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window.isModal());
  auto* status = Find<QLabel>(&window, "Label4");
  auto* percent = Find<QLabel>(&window, "Label1");
  auto* unit = Find<QLabel>(&window, "Label2");
  ASSERT_TRUE(status && percent && unit);
  EXPECT_TRUE(status->text().isEmpty());
  EXPECT_EQ(percent->text(), QStringLiteral("0"));
  EXPECT_EQ(unit->text(), QStringLiteral("％ 経過"));
  // The window is never shown here, so isVisible would be false for its children in any case;
  // isHidden tells whether a label was hidden on purpose.
  EXPECT_TRUE(percent->isHidden());
  EXPECT_TRUE(unit->isHidden());
  EXPECT_TRUE(percent->alignment() & Qt::AlignRight);
  EXPECT_DOUBLE_EQ(percent->font().pointSizeF(), 20.25);
  EXPECT_DOUBLE_EQ(status->font().pointSizeF(), 14.25);
  EXPECT_DOUBLE_EQ(unit->font().pointSizeF(), 14.25);

  // The text is shown as it is passed, leading space included, and the first call also reveals the
  // number and its unit.
  window.ShowProgress(" 51");
  EXPECT_EQ(status->text(), QStringLiteral("バージョンアップ実行中．．．"));
  EXPECT_EQ(percent->text(), QStringLiteral(" 51"));
  EXPECT_EQ(percent->accessibleName(), percent->text());
  EXPECT_FALSE(percent->isHidden());
  EXPECT_FALSE(unit->isHidden());
}

}  // namespace
}  // namespace k58
