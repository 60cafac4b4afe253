#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <thread>

#include "../startup/TempDir.h"
#include "shell/Main.h"
#include "sim/SimulatedAdapter.h"
#include "support/HookEventPump.h"
#include "support/RecordingMessages.h"
#include "support/SimLine.h"
#include "support/TempBackups.h"
#include "update/Dload.h"

namespace k58 {
namespace {

QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
  return nullptr;
}

void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Clicks the file in File1 once the list has loaded it.
bool ChooseFile(QWidget* dload, const QString& path) {
  auto* list = dload->findChild<QListView*>(QStringLiteral("File1"));
  const QString name = QFileInfo(path).fileName();
  const QModelIndexList found =
      list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
  if (found.isEmpty()) return false;
  const QModelIndex index = found.front();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
  return true;
}

// The whole update as a user runs it: the main window's button, the file,
// the question, the transfer window, the outcome box and the end of the
// program, against the simulated adapter on a pty. A file gone since it was
// chosen is refused before anything and ends nothing.
TEST(UpdateFromTheMainWindow, EndsTheProgramWhateverTheOutcome) {
  // The adapter refuses the download command or the image, sends a byte
  // between blocks, or its cable is pulled when the first block is due.
  enum class Case { Succeeds, AdapterRefuses, FileGone, CommandError, ByteBetweenBlocks, Vanished };
  for (Case c : {Case::Succeeds, Case::AdapterRefuses, Case::FileGone, Case::CommandError,
                 Case::ByteBetweenBlocks, Case::Vanished}) {
    SCOPED_TRACE(static_cast<int>(c));
    TempDir dir;
    const std::string file = dir.File("K58V160.BIN");
    std::string image;
    for (int i = 0; i < 1500; ++i) image += static_cast<char>(i * 13 % 256);
    TempDir::Write(file, image);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.Path().string()));

    SimLineWith<FastForwardClock, HookEventPump> line;
    sim::SimConfig config;
    config.version = "1.40";
    config.failDownload = c == Case::AdapterRefuses;
    config.byteDuringDownload = c == Case::ByteBetweenBlocks;
    if (c == Case::CommandError) config.faults.push_back({"AT&#K58", sim::Fault::Action::Error});
    ASSERT_TRUE(line.Connect(config));
    line.session.AdapterMode = kNormal;
    RecordingMessages messages;
    RecordingHelp help;
    TempBackups kept;
    AppContext ctx{line.session, messages, help, kept.backups};
    Main main(ctx);
    main.RegisterDialog(QStringLiteral("Command8"),
                        [](AppContext& x, QWidget* parent) { return new Dload(x, parent); });
    main.show();
    main.findChild<QPushButton*>(QStringLiteral("Command8"))->click();
    Settle();
    QWidget* dload = TopLevel("DLOAD");
    ASSERT_TRUE(dload);
    ASSERT_TRUE(ChooseFile(dload, QString::fromStdString(file)));
    if (c == Case::FileGone) std::filesystem::remove(file);

    // What the transfer window shows each time it may repaint.
    QStringList shown;
    line.events.hook = [&](int) {
      QWidget* exe = TopLevel("DL_EXE");
      auto* percent = exe ? exe->findChild<QLabel*>(QStringLiteral("Label1")) : nullptr;
      if (!percent || !percent->isVisible()) return;
      shown << percent->text();
      if (c == Case::Vanished) line.server->Vanish();
      // Room for the adapter's byte after the first block to arrive before
      // the check that precedes the third (pauses are skipped here).
      if (c == Case::ByteBetweenBlocks && shown.size() == 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    line.server->ClearTranscript();
    messages.answers = {Answer::Ok};
    dload->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    Settle();

    if (c == Case::FileGone) {
      // Refused with its reason before the question; the user may choose again.
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].kind, RecordingMessages::Box::Kind::Warning);
      EXPECT_NE(messages.shown[0].text.find(file), std::string::npos);
      EXPECT_TRUE(line.server->Transcript().empty());  // the adapter heard nothing
      EXPECT_EQ(line.session.AdapterMode, kNormal);
      EXPECT_TRUE(TopLevel("DLOAD"));
      EXPECT_TRUE(line.session.port.IsOpen());
      dload->close();
      QDir::setCurrent(previous);
      continue;
    }
    const bool withBox = c == Case::CommandError;
    ASSERT_EQ(messages.shown.size(), withBox ? 3u : 2u);
    EXPECT_EQ(messages.shown.front().title, "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ実行の確認");
    const auto& outcome = messages.shown.back();
    EXPECT_EQ(outcome.title, c == Case::Succeeds ? "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ終了" : "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ失敗");
    using Kind = RecordingMessages::Box::Kind;
    EXPECT_EQ(outcome.kind, c == Case::Succeeds ? Kind::Information : Kind::Warning);
    std::string received;
    line.server->WithAdapter([&](sim::SimulatedAdapter& a) { received = a.DownloadedBytes(); });
    if (c == Case::CommandError) {
      EXPECT_EQ(messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
      EXPECT_TRUE(shown.isEmpty());
      EXPECT_EQ(received, "");
    } else if (c == Case::Vanished) {
      EXPECT_EQ(shown, QStringList{QStringLiteral(" 0")});
      EXPECT_EQ(received, "");
    } else if (c == Case::ByteBetweenBlocks) {
      // The byte follows the first block; it is seen before the second or,
      // at the latest, before the third.
      ASSERT_GE(shown.size(), 1);
      EXPECT_LE(shown.size(), 2);
      EXPECT_EQ(received, image.substr(0, 512 * static_cast<std::size_t>(shown.size())));
    } else {
      EXPECT_EQ(shown,
                (QStringList{QStringLiteral(" 0"), QStringLiteral(" 34"), QStringLiteral(" 68")}));
      EXPECT_EQ(received, image);
    }
    EXPECT_EQ(line.session.AdapterMode, kUpdateIncomplete);
    EXPECT_FALSE(TopLevel("DLOAD"));
    EXPECT_FALSE(TopLevel("DL_EXE"));
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(line.session.port.IsOpen());
    QDir::setCurrent(previous);
  }
}

}  // namespace
}  // namespace k58
