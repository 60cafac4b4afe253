// The file menu and the automatic backups of the windows, against the
// in-memory simulated adapter: saving, restoring through the difference and
// progress windows, what a bad file or a refused command leaves, and the
// backup kept before restoring defaults or a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "../settings/SettingsFixtures.h"
#include "UiRig.h"
#include "image/ReadSettingsImage.h"
#include "settings/BackupFile.h"
#include "shell/FileDialog.h"
#include "shell/Main.h"
#include "shell/SettingsFiles.h"
#include "support/OddFiles.h"

namespace k58 {
namespace {

using Kind = RecordingMessages::Box::Kind;

// Looks the action up by object name among all descendants of the window. The callers use the
// result at once, so a name given here has to exist in the window.
QAction* Action(Main& main, const char* name) {
  return main.findChild<QAction*>(QLatin1String(name));
}

// The adapter's settings as a read-out gets them now.
SettingsImage ReadAdapter(UiRig& rig) {
  SettingsImage image;
  // This read-out goes over the rig's own link and is recorded like any other traffic. Check the
  // device's lines before calling this, or clear the record afterwards.
  EXPECT_TRUE(ReadSettingsImage(rig.session.link, image));
  return image;
}

// The firmware version of the expected image decides which registers are compared; those its
// read-out does not fill are skipped. With images of different versions, the order of the
// arguments therefore matters.
void ExpectSameSettings(const SettingsImage& actual, const SettingsImage& expected) {
  for (const EntryDefinition& entry : SettingsImage::Entries()) {
    if (ReadOutFills(entry.reg, expected.RomVersion)) {
      EXPECT_TRUE(actual.SameValue(expected, entry.reg)) << entry.reg;
    }
  }
}

Backup ReadFile(const std::string& path) {
  Backup backup;
  // ReadBackup reports a fault through its return value, and an empty optional means the file was
  // accepted. The check does not stop the caller, so after a fault the returned backup may be
  // incomplete.
  const std::optional<FileFault> fault = ReadBackup(TempDir::Read(path), SettingsImage(), backup);
  EXPECT_EQ(fault, std::nullopt) << path;
  return backup;
}

// A connected rig whose image has been read, the line record cleared, and a
// main window.
struct MenuRig : UiRig {
  explicit MenuRig(sim::SimConfig config = Adapter(230400)) : UiRig(std::move(config)) {}
  // Kept apart from the constructor so that a test can first set registers on the adapter and have
  // them read into the image. ASSERT also needs a function returning void, which a constructor is
  // not. Clearing the record makes the lines seen later those of the menu action alone.
  void Start() {
    ASSERT_TRUE(ReadSettingsImage(session.link, session.image));
    device.ClearRecord();
    main.show();
  }
  ~MenuRig() {
    // Outside normal mode the window closes without the question about storing, for which no
    // answer is queued here.
    session.AdapterMode = kNotConnected;
    main.close();
    Settle();
  }
  // Chooses the file in the restore's file dialog, then plays the user's
  // part in the difference window: "復元" or "ｷｬﾝｾﾙ".
  void RestoreFile(const std::string& path, const char* button = "Command1") {
    FileDialog::Instance().SetNextFileName(QString::fromStdString(path));
    // Set up before the trigger, since the difference window opens and is answered while the menu
    // action is being handled. For a file refused earlier the window never appears and the click
    // is never made.
    const WhenShown agree("RestoreDiff", [button](QWidget* w) { ClickButton(w, button); });
    Action(main, "FILE_RESTORE")->trigger();
    Settle();
  }

  TempDir files;
  // Declared last because it is built on ctx from the base class; it is also destroyed first,
  // while the session and messages it uses still exist.
  Main main{ctx};
};

TEST(FileMenu, ComesFirstAndIsOffInUpdateOnlyMode) {
  MenuRig rig;
  const QList<QAction*> menus = rig.main.menuBar()->actions();
  ASSERT_EQ(menus.size(), 3);
  EXPECT_EQ(menus[0]->objectName(), QStringLiteral("FILE"));
  EXPECT_EQ(menus[0]->text(), QStringLiteral("ファイル(&F)"));
  EXPECT_EQ(menus[1]->objectName(), QStringLiteral("HELP_MENU"));
  EXPECT_EQ(menus[2]->objectName(), QStringLiteral("INIT"));
  const QList<QAction*> items = rig.main.findChild<QMenu*>(QStringLiteral("FILE"))->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0], Action(rig.main, "FILE_SAVE"));
  EXPECT_EQ(items[0]->text(), QStringLiteral("設定をファイルに保存(&S)..."));
  EXPECT_EQ(items[1], Action(rig.main, "FILE_RESTORE"));
  EXPECT_EQ(items[1]->text(), QStringLiteral("設定をファイルから復元(&R)..."));

  // Switches only the menu items. The handlers are called directly further down, with the items
  // enabled again, to show that they check the session's mode themselves.
  rig.main.SetUpdateOnly(true);
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_FALSE(items[1]->isEnabled());
  rig.main.SetUpdateOnly(false);
  EXPECT_TRUE(items[0]->isEnabled());

  // A reset that found an unfinished update: the box, and no file dialog.
  rig.session.AdapterMode = kUpdateIncomplete;
  FileDialog::Instance().SetNextFileName(QStringLiteral("unasked"));
  rig.main.SaveSettingsToFile();
  rig.main.RestoreSettingsFromFile();
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>(2, StandardBox::UpdateIncomplete));
  // The queued name is still there to be taken, so neither handler asked for a file. Taking it
  // also keeps it out of later tests, which share this one dialog instance.
  EXPECT_EQ(FileDialog::Instance().OpenFileName(nullptr, {}), QStringLiteral("unasked"));
}

TEST(FileMenu, SavesTheSettingsAsReadInTheBackupFormatWithoutALine) {
  MenuRig rig;
  rig.adapter.SetValue("$A8", "1");
  rig.adapter.SetValue("$E1", "0312345678");
  rig.Start();
  const std::string path = rig.files.File("saved.json");
  FileDialog::Instance().SetNextFileName(QString::fromStdString(path));
  // The proposed name is made from the current time, which may move on to the next name while the
  // action runs. Taking the name before and after gives the two values that can be right.
  const std::string nameBefore = DefaultSettingsFileName(LocalNow());
  Action(rig.main, "FILE_SAVE")->trigger();
  const std::string nameAfter = DefaultSettingsFileName(LocalNow());

  // Saving works from the image already read. This has to be checked before ReadAdapter below puts
  // lines of its own into the record.
  EXPECT_TRUE(rig.device.Lines().empty());
  const FileDialog::Request asked = FileDialog::Instance().LastRequest();
  EXPECT_EQ(asked.caption, QStringLiteral("設定をファイルに保存"));
  const std::string proposed = asked.name.toStdString();
  EXPECT_TRUE(proposed == nameBefore || proposed == nameAfter) << proposed;
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^k58ta-\\d{8}-\\d{4}\\.json$"))
                  .match(asked.name)
                  .hasMatch());

  const Backup saved = ReadFile(path);
  // The date comes from the file itself, so the whole text can be compared exactly without knowing
  // the moment of saving.
  EXPECT_EQ(TempDir::Read(path), BackupText(rig.session.image, saved.date));
  ExpectSameSettings(saved.image, ReadAdapter(rig));
  EXPECT_EQ(saved.image.Int("$A8"), 1);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask keeps the permission bits only: the owner may read and write, group and others have
  // no access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].kind, Kind::Information);
  EXPECT_EQ(rig.messages.shown[0].text, "設定をファイルに保存しました。\r" + path);

  // The next save opens where the last one went.
  FileDialog::Instance().SetNextFileName(QString());
  // No file is chosen this time, but the request is still recorded, and its folder is what the
  // next check needs.
  Action(rig.main, "FILE_SAVE")->trigger();
  EXPECT_EQ(FileDialog::Instance().LastRequest().folder.toStdString(), rig.files.Path().string());
}

// A click from outside the timer that found the button: the modal window it
// opens runs its own loop, in which the same timer could not fire again.
void ClickLater(QAbstractButton* button) {
  // The button is also the timer's context object, so Qt drops the click if the button is
  // destroyed before it is due.
  QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

// The file dialog itself asks before replacing a file, as a person knows it
// from every program: "No" goes back to the dialog to choose another name,
// not out of the save.
TEST(FileMenu, ReplacingAFileIsAskedByTheFileDialogAndNoGoesBackToIt) {
  MenuRig rig;
  rig.Start();
  const std::string path = rig.files.File("old.json");
  TempDir::Write(path, "old");
  std::vector<std::string> steps;
  QString question;
  QTimer user;
  // Plays the user while the trigger below is held in the dialogs' own event loops. Each tick
  // looks at the active modal window and makes at most one move; steps is both the record and the
  // state that tells which move is next. The full run is chose, no, chose, yes.
  QObject::connect(&user, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      // The box can still be up at the next tick, before the delayed click has closed it. The mark
      // keeps one box from being answered twice, which would add a second entry to steps.
      if (box->property("answered").toBool()) return;
      box->setProperty("answered", true);
      question = box->text();
      // True until a "no" has been recorded, so the first question is refused and the one after
      // the second choice is accepted.
      const bool first = std::count(steps.begin(), steps.end(), "no") == 0;
      steps.push_back(first ? "no" : "yes");
      ClickLater(box->button(first ? QMessageBox::No : QMessageBox::Yes));
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || !dialog->isVisible()) return;
    // After a choice its question is on its way; after "yes" it is closing.
    if (!steps.empty() && (steps.back() == "chose" || steps.back() == "yes")) return;
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // These are the object names inside Qt's own file dialog. If they are not found the tick does
    // nothing, and the next one looks again.
    if (!name || !buttons) return;
    name->setText(QString::fromStdString(path));
    // Recorded before the click is carried out, so a tick that comes in between sees "chose" and
    // waits for the question.
    steps.push_back("chose");
    ClickLater(buttons->button(QDialogButtonBox::Save));
  });
  user.start(20);
  Action(rig.main, "FILE_SAVE")->trigger();
  user.stop();

  EXPECT_EQ(steps, (std::vector<std::string>{"chose", "no", "chose", "yes"}));
  EXPECT_TRUE(question.contains(QStringLiteral("old.json"))) << question.toStdString();
  // The English words are those of Qt's untranslated question; their absence shows that a
  // translated text is used.
  EXPECT_FALSE(question.contains(QStringLiteral("already exists"))) << question.toStdString();
  EXPECT_NE(TempDir::Read(path), "old");
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].kind, Kind::Information);
}

TEST(FileMenu, AFileThatCannotBeWrittenIsSaid) {
  MenuRig rig;
  rig.Start();
  TempDir::Write(rig.files.File("old.json"), "old");
  // Uses an existing regular file as if it were a folder. Creating a file below it fails whatever
  // rights the tests run with, which a write-protected folder would not ensure for root.
  const std::string blocked = rig.files.File("old.json/new.json");
  FileDialog::Instance().SetNextFileName(QString::fromStdString(blocked));
  Action(rig.main, "FILE_SAVE")->trigger();
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].kind, Kind::Warning);
  // The text goes on after the path with the reason, which is left unchecked, so only the start is
  // compared.
  EXPECT_TRUE(rig.messages.shown[0].text.starts_with("ﾌｧｲﾙに書き込めません。\r" + blocked + "\r"))
      << rig.messages.shown[0].text;
}

TEST(FileMenu, ABadFileSaysWhatIsWrongAndSendsNothing) {
  const std::string sound = BackupText(test::WritableImage("1.60"), "d");
  // Works on a copy of the sound text and changes the first match. The searched text must occur in
  // it: otherwise find returns npos and replace throws.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = sound;
    return text.replace(text.find(from), from.size(), to);
  };
  // Each text is the sound backup with one thing wrong. In the case of a command in a number, the
  // doubled backslash puts a JSON escape into the file; parsed, the value holds a carriage return
  // followed by AT&F, which would end one command line and begin another if it were sent.
  const struct {
    const char* name;
    std::string text;  // none: the file is missing
    std::string said;
  } cases[] = {
      {"missing", {}, "ﾌｧｲﾙを読み込めません。\r"},
      {"cut short", sound.substr(0, sound.size() / 2),
       "JSON として正しくありません（文字列を閉じる \" がありません）"},
      {"a stray character", replaced("\"date\"", "x\"date\""),
       "4 行目 2 文字目: JSON として正しくありません（「x」の書き方が正しくありません）"},
      {"no such option",
       [&] {
         // The ordered variant keeps the keys in their order, so the rewritten text differs from
         // the sound one in the value and not in its arrangement.
         auto json = nlohmann::ordered_json::parse(sound);
         json["entries"]["$A8"]["value"] = 77;
         return json.dump(2);
       }(),
       "ＴＥＬ１ポート設定 呼出信号設定 (entries[\"$A8\"].value): レジスタの範囲外です（"},
      {"a command in a number",
       replaced("\"$E1\": {\n      \"kind\": \"text\",\n      \"value\": \"",
                "\"$E1\": {\n      \"kind\": \"text\",\n      \"value\": \"1\\rAT&F"),
       "ポート共通設定"},
      {"another format", replaced("k58ta-settings", "other"),
       "format: k58ta のバックアップではありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRig rig;
    rig.Start();
    const SettingsImage before = rig.session.image;
    const std::string path = rig.files.File("bad.json");
    if (!c.text.empty()) TempDir::Write(path, c.text);
    rig.RestoreFile(path);
    EXPECT_TRUE(rig.device.Lines().empty());
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].kind, Kind::Warning);
    EXPECT_NE(rig.messages.shown[0].text.find(c.said), std::string::npos)
        << rig.messages.shown[0].text;
    if (!c.text.empty()) {
      // The closing sentence about nothing having been sent is expected for files that could be
      // read and were then refused, not for the missing one.
      EXPECT_TRUE(rig.messages.shown[0].text.ends_with("\r何も送信していません。"));
    }
    ExpectSameSettings(rig.session.image, before);
    // Refusal comes before the backup step: a file that cannot be restored does not leave an
    // automatic backup behind either.
    EXPECT_TRUE(rig.kept.Kept().empty());
    EXPECT_FALSE(VisibleWindow("RestoreDiff"));
  }
}

// A FIFO chosen in the file dialog held the window for ever.
TEST(FileMenu, AnOddFileIsRefusedInJapaneseWithoutWaitingAndSendsNothing) {
  // Indexed by the numeric value of the file's kind, so the order here must follow that
  // enumeration. The size in the third text is the limit plus one byte, 1048576 + 1 = 1048577, the
  // smallest size that is refused.
  const char* said[] = {"通常のファイルではありません", "通常のファイルではありません",
                        "大きすぎます（1048577 バイト、上限 1048576 バイト）",
                        "Too many levels of symbolic links"};
  for (const test::OddFile& odd : test::kOddFiles) {
    SCOPED_TRACE(odd.what);
    MenuRig rig;
    rig.Start();
    const std::string path = rig.files.File("odd.json");
    test::MakeOddFile(odd.kind, path, kLargestBackup);
    rig.RestoreFile(path);
    EXPECT_TRUE(rig.device.Lines().empty());
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].kind, Kind::Warning);
    EXPECT_EQ(rig.messages.shown[0].text,
              "ﾌｧｲﾙを読み込めません。\r" + path + "\r" + said[static_cast<int>(odd.kind)]);
  }
}

TEST(FileMenu, RestoresAfterTheDifferencesInAProgressWindowThatStaysUntilTheEnd) {
  MenuRig rig;
  rig.Start();
  const SettingsImage before = rig.session.image;
  const SettingsImage wanted = test::WritableImage("1.60");
  const std::string path = rig.files.File("wanted.json");
  AdapterId other;
  other.com = 2;
  other.device = "/dev/ttyUSB1";
  other.stableName = "/dev/serial/by-id/usb-FTDI_A1-if00-port0";
  TempDir::Write(path, BackupText(wanted, "2025-01-02T03:04:05+0900", other));

  int rows = 0;
  QString counted;
  FileDialog::Instance().SetNextFileName(QString::fromStdString(path));
  const WhenShown agree("RestoreDiff", [&](QWidget* w) {
    EXPECT_TRUE(w->isModal());
    // With several adapters, the header says which one the file came from.
    const QString header = w->findChild<QLabel*>(QStringLiteral("Label1"))->text();
    EXPECT_TRUE(header.endsWith(QStringLiteral(
        "取得元のＴＡ: COM2 /dev/ttyUSB1 (/dev/serial/by-id/usb-FTDI_A1-if00-port0)")))
        << header.toStdString();
    rows = w->findChild<QTreeWidget*>(QStringLiteral("List1"))->topLevelItemCount();
    counted = w->findChild<QLabel*>(QStringLiteral("Label3"))->text();
    EXPECT_TRUE(rig.device.Lines().empty()) << "sent before the user agreed";
    ClickButton(w, "Command1");
  });
  // Mid-way, the progress window is up, modal, and refuses to close.
  int seen = 0;
  // The hook runs while the restore is waiting on the adapter. Calls without a visible progress
  // window return early and are not counted. The tenth counted call tries to close the window;
  // counts beyond 10 afterwards prove that it stayed.
  rig.events.hook = [&](int) {
    QWidget* progress = VisibleWindow("RestoreProgress");
    if (!progress) return;
    EXPECT_TRUE(progress->isModal());
    EXPECT_TRUE(rig.session.AdapterBusy);
    if (++seen == 10) progress->close();
  };
  Action(rig.main, "FILE_RESTORE")->trigger();
  Settle();

  EXPECT_GT(rows, 0);
  EXPECT_EQ(counted, QStringLiteral("違い %1 件").arg(rows));
  EXPECT_GT(seen, 10);
  // One counted call for each line sent: the progress window was up for every command, from the
  // first to the last.
  EXPECT_EQ(seen, static_cast<int>(rig.device.Lines().size()));
  EXPECT_FALSE(VisibleWindow("RestoreProgress"));
  EXPECT_FALSE(rig.session.AdapterBusy);
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].title, "設定をファイルから復元");
  EXPECT_EQ(rig.messages.shown[0].text, "設定をファイルから復元しました。");

  // The image holds what the adapter now has, which is the file's.
  const SettingsImage adapter = ReadAdapter(rig);
  ExpectSameSettings(rig.session.image, adapter);
  // Entries without a group are written by no dialog, so the restore leaves them alone and they
  // may differ from the file.
  for (const EntryPlace& place : EntryPlaces()) {
    if (place.group) {
      EXPECT_TRUE(adapter.SameValue(wanted, place.reg)) << place.reg;
    }
  }
  // What it overwrote was kept first.
  const auto kept = rig.kept.Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].reason, "restore");
  // Compared with the image from before the restore: a backup taken after the first command would
  // already hold some of the file's values.
  ExpectSameSettings(ReadFile(kept[0].path).image, before);
}

// A 1.30 adapter cannot hold the third i-number: the list compares the file's
// 7 as the 3 the adapter would hold, and names what it cannot hold instead
// of listing a difference that no restore could remove.
TEST(FileMenu, TheDifferencesGoByWhatTheFirmwareCanHold) {
  MenuRig rig(Adapter(230400, true, true, "1.30"));
  // 7 is 4 + 2 + 1, and without the 4 it is 3. Giving the adapter exactly 3 makes the two sides
  // equal once the file's value is reduced, so a row for $A22 would mean that the raw values had
  // been compared.
  ASSERT_TRUE(rig.adapter.SetValue("$A22", "3"));
  rig.Start();
  const SettingsImage wanted = test::WritableImage("1.60");
  // Guards the example: with another value in the fixture, the note expected below would not be
  // the right one.
  ASSERT_EQ(wanted.Int("$A22"), 7);
  const std::string path = rig.files.File("from-1.60.json");
  TempDir::Write(path, BackupText(wanted, "2025-01-02T03:04:05+0900"));

  QStringList changed;
  QStringList notes;
  FileDialog::Instance().SetNextFileName(QString::fromStdString(path));
  const WhenShown look("RestoreDiff", [&](QWidget* w) {
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("List1"));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      // Rows whose first column spans the list are notes, the others are differences. The tooltip
      // is collected because it names the register, which the filters below look for.
      QTreeWidgetItem* row = list->topLevelItem(i);
      (row->isFirstColumnSpanned() ? notes : changed) << row->toolTip(0);
    }
    ClickButton(w, "Command2");
  });
  Action(rig.main, "FILE_RESTORE")->trigger();
  Settle();

  EXPECT_FALSE(changed.filter(QStringLiteral("($A22)")).size()) << changed.join('\n').toStdString();
  const QStringList held = notes.filter(QStringLiteral("($A22)"));
  ASSERT_EQ(held.size(), 1) << notes.join('\n').toStdString();
  EXPECT_TRUE(held[0].contains(
      QStringLiteral(": ファイルの値 7 はＴＡのファームウェアでは保持できないため 3 を復元します")))
      << held[0].toStdString();
  EXPECT_TRUE(rig.device.Lines().empty());
}

// As k58ta apply: only the dialogs that hold a difference go out, each
// whole; a file that matches the adapter sends nothing, keeps no backup and
// says so.
TEST(FileMenu, ARestoreWritesOnlyTheDialogsThatDifferAndNothingWhenNoneDoes) {
  MenuRig rig;
  rig.Start();
  const std::string same = rig.files.File("same.json");
  TempDir::Write(same, BackupText(rig.session.image, "d"));
  rig.RestoreFile(same);
  EXPECT_TRUE(rig.device.Lines().empty());
  EXPECT_TRUE(rig.kept.Kept().empty());
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].title, "設定をファイルから復元");
  EXPECT_EQ(rig.messages.shown[0].text, kNothingToRestoreText);

  SettingsImage changed = rig.session.image;
  // Flips the value to one that surely differs: 1 becomes 0, anything else becomes 1. This single
  // register is the whole difference between the file and the adapter.
  changed.Int("$A8") = changed.Int("$A8") == 1 ? 0 : 1;  // the TEL1 dialog's ring signal
  const std::string one = rig.files.File("one.json");
  TempDir::Write(one, BackupText(changed, "d"));
  Backup backup;
  ASSERT_EQ(ReadBackup(TempDir::Read(one), rig.session.image, backup), std::nullopt);
  // Worked out with the program's own functions, so the expected number of commands follows the
  // dialog's contents and need not be changed here when the dialog gains an entry.
  const std::vector<const SettingsGroup*> dialogs = DialogsToRestore(rig.session.image, backup);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->form.formName, "Ana_A");
  const int expected = RestoreCommandCount(changed, rig.session.image, OnlyDialogs(dialogs));
  rig.messages.shown.clear();
  rig.RestoreFile(one);
  EXPECT_EQ(static_cast<int>(rig.device.Lines().size()), expected);
  // Shows that the limit to one dialog matters: restoring all of them would have taken more
  // commands.
  EXPECT_LT(expected, RestoreCommandCount(changed, rig.session.image));
  EXPECT_NE(std::find(rig.device.Lines().begin(), rig.device.Lines().end(),
                      "AT$A8=" + std::to_string(changed.Int("$A8"))),
            rig.device.Lines().end());
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].text, "設定をファイルから復元しました。");
  EXPECT_EQ(rig.kept.Kept().size(), 1u);
}

TEST(FileMenu, CancelInTheDifferencesSendsAndKeepsNothing) {
  MenuRig rig;
  rig.Start();
  const std::string path = rig.files.File("wanted.json");
  TempDir::Write(path, BackupText(test::WritableImage("1.60"), "d"));
  rig.RestoreFile(path, "Command2");
  EXPECT_TRUE(rig.device.Lines().empty());
  // Cancelling is the user's own choice and is not answered with a box, unlike a file that holds
  // no difference.
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_TRUE(rig.kept.Kept().empty());
}

TEST(FileMenu, ARefusedCommandStopsWithTheCommandErrorBoxAndTheImageStaysTheAdapters) {
  sim::SimConfig refusing = Adapter(230400);
  // The star matches whatever value is written to $A8. The query AT$A8? does not match, so the
  // read-outs before and after the restore still work.
  refusing.faults.emplace_back("AT$A8=*", sim::Fault::Action::Error);
  MenuRig rig(refusing);
  rig.Start();
  const std::string path = rig.files.File("wanted.json");
  TempDir::Write(path, BackupText(test::WritableImage("1.60"), "d"));
  rig.RestoreFile(path);

  ASSERT_FALSE(rig.device.Lines().empty());
  // The refused command is the last line in the record, so nothing was sent after it. ReadAdapter
  // has to wait until this has been checked.
  EXPECT_TRUE(rig.device.Lines().back().starts_with("AT$A8=")) << rig.device.Lines().back();
  EXPECT_EQ(rig.messages.Standard(), std::vector<StandardBox>{StandardBox::AtCommandError});
  EXPECT_EQ(rig.messages.shown.size(), 1u);
  // Commands before the refused one have already changed the adapter. The image must show that
  // partly restored state, neither the file's values nor the ones from before.
  ExpectSameSettings(rig.session.image, ReadAdapter(rig));
}

TEST(FileMenu, ANewerBackupOnOlderFirmwareNamesWhatTheFirmwareLacks) {
  MenuRig rig(Adapter(230400, true, true, "1.00"));
  rig.Start();
  const std::string path = rig.files.File("newer.json");
  TempDir::Write(path, BackupText(test::WritableImage("1.60"), "d"));
  QStringList notes;
  FileDialog::Instance().SetNextFileName(QString::fromStdString(path));
  const WhenShown agree("RestoreDiff", [&](QWidget* w) {
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("List1"));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      // Collects the notes only; they name what will not be restored before the user agrees. The
      // final box must then name it again.
      if (list->topLevelItem(i)->isFirstColumnSpanned()) notes << list->topLevelItem(i)->text(0);
    }
    ClickButton(w, "Command1");
  });
  Action(rig.main, "FILE_RESTORE")->trigger();
  Settle();

  EXPECT_TRUE(notes.contains(
      QStringLiteral("ＴＥＬ１ポート設定 発信規制: ＴＡのファームウェアにないため復元しません")))
      << notes.join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  const std::string& text = rig.messages.shown[0].text;
  EXPECT_TRUE(
      text.starts_with("設定をファイルから復元しました。\r\rﾌｧｰﾑｳｪｱ 1.00 にないため、"
                       "次の設定は復元していません。\r"))
      << text;
  // Each setting left out stands on its own line, indented by one ideographic space (U+3000) and
  // followed by its register.
  EXPECT_NE(text.find("\r\u3000発信規制 ($A19)"), std::string::npos) << text;
  ExpectSameSettings(rig.session.image, ReadAdapter(rig));
}

TEST(AutomaticBackup, BeforeRestoringDefaultsHoldsWhatTheAdapterHadAndBringsItBack) {
  MenuRig rig;
  rig.adapter.SetValue("$A8", "1");
  rig.adapter.SetValue("$E1", "0312345678");
  rig.Start();
  const SettingsImage before = ReadAdapter(rig);
  // ReadAdapter has just filled the record with its queries; without clearing it, the first line
  // would not be the reset.
  rig.device.ClearRecord();
  rig.messages.answers = {Answer::Ok};
  Action(rig.main, "INIT_F")->trigger();
  Settle();
  ASSERT_FALSE(rig.device.Lines().empty());
  EXPECT_EQ(rig.device.Lines().front(), "AT&F");
  EXPECT_EQ(rig.session.image.Int("$A8"), 0);  // the reset's

  const auto kept = rig.kept.Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].reason, "defaults");
  EXPECT_EQ(kept[0].firmware, "1.60");
  // The backup must match the settings read before the reset, so it was made from the old values
  // and not from the read-out that follows AT&F.
  ExpectSameSettings(ReadFile(kept[0].path).image, before);

  // Every setting a dialog writes comes back from it through the menu.
  rig.messages.shown.clear();
  rig.RestoreFile(kept[0].path);
  const SettingsImage after = ReadAdapter(rig);
  for (const EntryPlace& place : EntryPlaces()) {
    if (place.group) {
      EXPECT_TRUE(after.SameValue(before, place.reg)) << place.reg;
    }
  }
  // Checked as plain values as well: the reset had set $A8 to 0, so the 1 can only have come back
  // from the file.
  EXPECT_EQ(after.Int("$A8"), 1);
  EXPECT_EQ(after.Text("$E1"), "0312345678");
  ExpectSameSettings(rig.session.image, after);
  // One backup from the reset and one from this restore, which keeps the settings it is about to
  // overwrite in its turn.
  EXPECT_EQ(rig.kept.Kept().size(), 2u);
}

TEST(AutomaticBackup, WithNowhereToKeepItTheWindowsAskWhetherToGoOn) {
  for (Answer answer : {Answer::Cancel, Answer::Ok}) {
    SCOPED_TRACE(static_cast<int>(answer));
    MenuRig rig;
    rig.Start();
    const std::string blocked = rig.files.File("blocked");
    TempDir::Write(blocked, "");
    // The parent is an empty regular file, so the backups folder cannot be created below it and
    // each attempt to keep a backup fails.
    rig.kept.backups = AutoBackups(blocked + "/backups");
    const bool goOn = answer == Answer::Ok;

    const std::string path = rig.files.File("wanted.json");
    TempDir::Write(path, BackupText(test::WritableImage("1.60"), "d"));
    // This answer goes to the question about the missing backup. The difference window is a
    // separate step, agreed to by the click in RestoreFile.
    rig.messages.answers = {answer};
    rig.RestoreFile(path);
    ASSERT_GE(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].kind, Kind::Question);
    EXPECT_EQ(rig.messages.shown[0].title, "自動バックアップ");
    EXPECT_TRUE(rig.messages.shown[0].text.starts_with(
        "現在の設定のバックアップを保存できません。\r" + blocked + "/backups\r"))
        << rig.messages.shown[0].text;
    EXPECT_TRUE(rig.messages.shown[0].text.ends_with("\rこのまま続けますか？"));
    // Lines are sent exactly when the user chose to go on; after Cancel the adapter has received
    // nothing.
    EXPECT_EQ(rig.device.Lines().empty(), !goOn);

    rig.device.ClearRecord();
    rig.messages.shown.clear();
    // Two questions come up now: Ok confirms restoring the defaults, then the answer under test
    // decides about going on without a backup. That is why the backup question is box 1 here and
    // was box 0 above.
    rig.messages.answers = {Answer::Ok, answer};
    Action(rig.main, "INIT_F")->trigger();
    Settle();
    ASSERT_GE(rig.messages.shown.size(), 2u);
    EXPECT_EQ(rig.messages.shown[1].title, "自動バックアップ");
    // The empty check comes first because front() must not be called on an empty record, which is
    // what Cancel leaves.
    EXPECT_EQ(!rig.device.Lines().empty() && rig.device.Lines().front() == "AT&F", goOn);
  }
}

// The real file dialog, with real clicks in the difference window.
TEST(FileMenu, TheOpenDialogOffersTheBackupsFolder) {
  MenuRig rig;
  rig.Start();
  std::string kept, error;
  // Puts one real backup into the folder, so that the folder exists and there is a file to choose;
  // kept receives its path.
  ASSERT_TRUE(rig.kept.backups.Write(rig.session.image, BackupReason::Defaults, {}, kept, error));
  const QString folder = QString::fromStdString(rig.kept.backups.Folder());

  QList<QUrl> places;
  QString opened;
  // No file name is queued, so the real dialog opens and this handler acts in it. An ASSERT that
  // fails inside leaves only the handler, not the test.
  const WhenShown choose("FileDialog", [&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_TRUE(dialog);
    places = dialog->sidebarUrls();
    opened = dialog->directory().absolutePath();
    dialog->selectFile(QString::fromStdString(kept));
    // QFileDialog makes accept() protected, while it is public in QDialog. The cast gets at it,
    // and the virtual call still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();  // as its "開く" does
  });
  bool differencesShown = false;
  const WhenShown cancel("RestoreDiff", [&](QWidget* w) {
    differencesShown = true;
    ClickButton(w, "Command2");
  });
  Action(rig.main, "FILE_RESTORE")->trigger();
  Settle();

  ASSERT_FALSE(places.isEmpty());
  EXPECT_EQ(places.front(), QUrl::fromLocalFile(folder));
  EXPECT_EQ(opened, folder);  // nothing opened before: the backups
  // The chosen file holds the same settings as the adapter, yet the difference window opens; a
  // match does not skip it. Reaching it also shows that the file picked in the dialog was read and
  // accepted.
  EXPECT_TRUE(differencesShown);
  EXPECT_TRUE(rig.device.Lines().empty());
}

}  // namespace
}  // namespace k58
