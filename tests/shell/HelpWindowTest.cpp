/*
 * Tests how the help window finds its file, opens at a numbered topic and closes. Most cases put a
 * K58TA.Hlp into temporary folders, hand those folders to a HelpWindow in search order, and check
 * the path found or the text and scroll position shown. The shipped help file is also matched
 * directly against the context numbers.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "UiRig.h"
#include "shell/HelpWindow.h"
#include "support/OddFiles.h"

namespace k58 {
namespace {

const QString kShippedHelp = QStringLiteral(K58_SOURCE_DIR "/resources/K58TA.Hlp");

// Creates or overwrites the help file in an existing folder. The QFile destructor flushes and
// closes it on return, so the content is on disk for the next lookup. A failed ASSERT leaves only
// this helper, not the calling test.
void Put(const QString& folder, const QByteArray& content) {
  QFile file(folder + QStringLiteral("/K58TA.Hlp"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

TEST(HelpWindow, ShippedFileHasATopicForEveryContextTheWindowsUse) {
  QFile file(kShippedHelp);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  for (int context = 1; context <= 14; ++context) {
    SCOPED_TRACE(context);
    // For context 3 this needs the anchor context-3, then a title without nested tags, the closing
    // h2 and a paragraph; an anchor with an empty title does not match.
    const QRegularExpression topic(
        QStringLiteral("<a name=\"context-%1\"></a>[^<]+</h2>\\s*<p>").arg(context));
    EXPECT_TRUE(topic.match(html).hasMatch());
  }
}

TEST(HelpWindow, PrefersTheCurrentDirectoryThenTheProgramsFolder) {
  QTemporaryDir current, program;
  HelpWindow help({current.path(), program.path()});
  EXPECT_TRUE(help.FindFile().isEmpty());
  Put(program.path(), "<p>program copy</p>");
  EXPECT_EQ(help.FindFile(), program.filePath(QStringLiteral("K58TA.Hlp")));
  // Written after the program's copy was already found, so the same object must look again and not
  // keep its first answer.
  Put(current.path(), "<p>current copy</p>");
  EXPECT_EQ(help.FindFile(), current.filePath(QStringLiteral("K58TA.Hlp")));
  help.ShowContext(1);
  ASSERT_TRUE(help.Window());
  EXPECT_TRUE(help.Browser()->toPlainText().contains(QStringLiteral("current copy")));
}

// Whatever stands under the name in the current folder, the program's own
// copy is shown instead of waiting on it or reading it whole.
TEST(HelpWindow, PassesOverAnOddFileForTheNextFoldersCopy) {
  QTemporaryDir current, program;
  Put(program.path(), "<p>program copy</p>");
  HelpWindow help({current.path(), program.path()});
  const std::string odd =
      QFile::encodeName(current.filePath(QStringLiteral("K58TA.Hlp"))).toStdString();
  for (const test::OddFile& kind : test::kOddFiles) {
    SCOPED_TRACE(kind.what);
    test::MakeOddFile(kind.kind, odd, HelpWindow::kLargestHelp);
    EXPECT_EQ(help.FindFile(), program.filePath(QStringLiteral("K58TA.Hlp")));
    help.ShowContext(1);
    ASSERT_TRUE(help.Window());
    EXPECT_TRUE(help.Browser()->toPlainText().contains(QStringLiteral("program copy")));
    // Ends the round's window, so that text left from one kind of file cannot satisfy the check
    // for the next.
    help.Quit();
  }
}

TEST(HelpWindow, MissingFileShowsNothing) {
  QTemporaryDir empty;
  HelpWindow help({empty.path()});
  help.ShowContext(3);
  EXPECT_FALSE(help.Window());
}

TEST(HelpWindow, OpensAtTheContextsTopicAndQuitReleasesTheWindow) {
  QTemporaryDir folder;
  QFile::copy(kShippedHelp, folder.filePath(QStringLiteral("K58TA.Hlp")));
  HelpWindow help({folder.path()});
  help.ShowContext(1);
  ASSERT_TRUE(help.Window());
  Settle();
  // Context 1's scroll position is the baseline; context 14 must land strictly below it in the
  // same window.
  const int top = help.Browser()->verticalScrollBar()->value();
  help.ShowContext(14);
  Settle();
  EXPECT_GT(help.Browser()->verticalScrollBar()->value(), top);
  EXPECT_TRUE(help.Window()->isVisible());
  help.Quit();
  Settle();
  EXPECT_FALSE(help.Window());
}

// Escape closes it like the program's other windows, and it is never larger
// than the screen's free area, so a small screen shows its edges.
TEST(HelpWindow, EscapeClosesItAndItFitsTheScreen) {
  QTemporaryDir folder;
  QFile::copy(kShippedHelp, folder.filePath(QStringLiteral("K58TA.Hlp")));
  HelpWindow help({folder.path()});
  help.ShowContext(3);
  // QPointer turns null if closing deletes the window, so the last check accepts either a deleted
  // or a hidden one.
  QPointer<QWidget> window = help.Window();
  ASSERT_TRUE(window);
  const QRect free = window->screen()->availableGeometry();
  EXPECT_TRUE(free.contains(window->frameGeometry()))
      << window->frameGeometry().height() << " in " << free.height();
  EXPECT_LE(window->maximumHeight(), free.height());
  QTest::keyClick(help.Browser(), Qt::Key_Escape);
  Settle();
  EXPECT_TRUE(!window || !window->isVisible());
}

}  // namespace
}  // namespace k58
