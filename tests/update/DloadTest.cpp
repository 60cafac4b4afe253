#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>

#include "../shell/UiRig.h"
#include "../startup/TempDir.h"
#include "shell/Main.h"
#include "update/DlExe.h"
#include "update/Dload.h"

namespace k58 {
namespace {

template <typename W>
W* Find(QWidget* window, const char* name) {
  return window ? window->findChild<W*>(QLatin1String(name)) : nullptr;
}

QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
  return nullptr;
}

// The names File1 lists, in its order.
QStringList Listed(QWidget* dload) {
  auto* list = Find<QListView>(dload, "File1");
  QStringList names;
  for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
    names << list->model()->index(row, 0, list->rootIndex()).data().toString();
  names.sort(Qt::CaseInsensitive);
  return names;
}

// Waits until File1 lists exactly these files.
bool ListsSoon(QWidget* dload, const QStringList& names) {
  for (int i = 0; i < 200 && Listed(dload) != names; ++i) QTest::qWait(10);
  return Listed(dload) == names;
}

void ClickItem(QAbstractItemView* view, const QString& path) {
  auto* model = static_cast<QFileSystemModel*>(view->model());
  const QModelIndex index = model->index(path);
  view->scrollTo(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// The current folder holds some files; the main window opens DLOAD with its
// button, as the user does.
struct DloadRig {
  DloadRig() {
    for (const char* name : {"fw.bin", "FW2.BIN", "notes.txt", "ab", "abc"})
      TempDir::Write(dir.File(name), std::string(100, 'x'));
    std::filesystem::create_directory(dir.Path() / "sub");
    TempDir::Write(dir.File("sub/inner.bin"), "y");
    previous = QDir::currentPath();
    QDir::setCurrent(Folder());
    main.RegisterDialog(QStringLiteral("Command8"), [this](AppContext& ctx, QWidget* parent) {
      return new Dload(ctx, parent, roots);
    });
    main.show();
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
  QWidget* Open() {
    main.findChild<QPushButton*>(QStringLiteral("Command8"))->click();
    Settle();
    return TopLevel("DLOAD");
  }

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
    auto* w = Find<QWidget>(dload, name);
    ASSERT_TRUE(w) << name;
    EXPECT_EQ(w->accessibleName(), QString::fromUtf8(accessible)) << name;
  }
  // The drop-downs keep the names Qt gives them: their shown entries.
  EXPECT_TRUE(Find<QComboBox>(dload, "Drive1")->accessibleName().isEmpty());
  EXPECT_TRUE(Find<QWidget>(dload, "Line1"));

  dload->findChild<QAction*>(QStringLiteral("HELP_DLOAD"))->trigger();
  EXPECT_EQ(t.rig.help.contexts, std::vector<int>{10});
}

TEST(Dload, TypedPatternLosesPathCharactersAndFiltersTheList) {
  DloadRig t;
  QWidget* dload = t.Open();
  ASSERT_TRUE(dload);
  QLineEdit* edit = Find<QComboBox>(dload, "Combo1")->lineEdit();
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("a:b"));
  EXPECT_EQ(edit->text(), QStringLiteral("ab"));
  EXPECT_EQ(edit->cursorPosition(), 2);
  EXPECT_TRUE(ListsSoon(dload, {QStringLiteral("ab")}));  // not "abc": no wildcard

  QTest::keyClicks(edit, QStringLiteral("*"));
  EXPECT_TRUE(ListsSoon(dload, {QStringLiteral("ab"), QStringLiteral("abc")}));

  // Choosing the list's entry brings its pattern back.
  auto* combo = Find<QComboBox>(dload, "Combo1");
  combo->setCurrentIndex(0);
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
  EXPECT_EQ(static_cast<Dload*>(dload)->Folder(), sub);
  EXPECT_TRUE(ListsSoon(dload, {QStringLiteral("inner.bin")}));
  // The choice stays until another file is clicked.
  EXPECT_EQ(Find<QLineEdit>(dload, "Text1")->text(), t.Folder() + QStringLiteral("/fw.bin"));
}

TEST(Dload, RootThatCannotBeEnteredFallsBackWithoutAWord) {
  DloadRig t;
  QWidget* dload = t.Open();
  ASSERT_TRUE(dload);
  auto* drive = Find<QComboBox>(dload, "Drive1");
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
  EXPECT_EQ(static_cast<QFileSystemModel*>(tree->model())->filePath(tree->rootIndex()),
            QStringLiteral("/"));
}

TEST(Dload, CancelBringsTheMainWindowBackAndInUpdateOnlyModeSaysWhy) {
  for (int mode : {kNormal, kUpdateIncomplete}) {
    SCOPED_TRACE(mode);
    DloadRig t;
    t.rig.session.AdapterMode = mode;
    QWidget* dload = t.Open();
    ASSERT_TRUE(dload);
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
  t.rig.messages.answers = {Answer::Cancel};
  start->click();
  Settle();
  EXPECT_EQ(t.rig.messages.shown.size(), 1u);
  EXPECT_EQ(TopLevel("DLOAD"), dload);
  EXPECT_EQ(Find<QLineEdit>(dload, "Text1")->text(), t.Folder() + QStringLiteral("/FW2.BIN"));
  EXPECT_TRUE(t.rig.device.Written().empty());
  EXPECT_EQ(t.rig.session.AdapterMode, kNormal);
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
  EXPECT_TRUE(percent->isHidden());
  EXPECT_TRUE(unit->isHidden());
  EXPECT_TRUE(percent->alignment() & Qt::AlignRight);
  EXPECT_DOUBLE_EQ(percent->font().pointSizeF(), 20.25);
  EXPECT_DOUBLE_EQ(status->font().pointSizeF(), 14.25);
  EXPECT_DOUBLE_EQ(unit->font().pointSizeF(), 14.25);

  window.ShowProgress(" 51");
  EXPECT_EQ(status->text(), QStringLiteral("バージョンアップ実行中．．．"));
  EXPECT_EQ(percent->text(), QStringLiteral(" 51"));
  EXPECT_EQ(percent->accessibleName(), percent->text());
  EXPECT_FALSE(percent->isHidden());
  EXPECT_FALSE(unit->isHidden());
}

}  // namespace
}  // namespace k58
