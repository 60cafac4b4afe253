/*
 * Exercises the steps around a firmware transfer, from the file pattern, folder and path helpers
 * to the update itself, with a callback standing in for the transfer. StartUpdate refuses an
 * unusable file, asks for confirmation, keeps a backup when the adapter is in normal mode, and
 * only then runs the callback, whose result selects the closing message and goes into the history.
 * The session's AdapterMode is the shared state: it decides whether settings are kept and which
 * earlier version is recorded, so tests set it before starting. Message answers are scripted in
 * advance and used in order.
 */
#include <gtest/gtest.h>

#include "../startup/SimRig.h"
#include "image/ReadSettingsImage.h"
#include "settings/BackupFile.h"
#include "support/OddFiles.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedDevice.h"
#include "support/TempBackups.h"
#include "support/VirtualClock.h"
#include "firmware/FirmwareFile.h"
#include "firmware/UpdateHistory.h"
#include "update/UpdateSelection.h"

namespace k58 {
namespace {

// The expected caret always lies within the kept text. In the last row one step back from 5 would
// be 4, but "abc" ends at 3, so 3 is expected; the row of nine deleted characters ends at 0
// likewise.
TEST(PatternFilter, DeletesPathAndListCharactersAndStepsTheCaretBack) {
  const struct {
    std::u16string typed;
    int caret;  // where it stood after the change
    std::u16string kept;
    int caretAfter;
  } cases[] = {
      {u"a:b", 3, u"ab", 2},        // letter, colon, letter typed in turn: the colon went at 2
      {u"a:", 2, u"a", 1},          //
      {u":", 1, u"", 0},            // caret after the first position steps back
      {u":*.BIN", 0, u"*.BIN", 0},  // caret at the start stays
      {u"\\\"/:,;<>|", 9, u"", 0},
      {u"*.B?N", 5, u"*.B?N", 5},  // wildcards and everything else stay
      {u"ｆｗ*.bin", 7, u"ｆｗ*.bin", 7},
      {u"a;b;c", 5, u"abc", 3},  // one step back however much went
  };
  for (const auto& c : cases) {
    // The filter edits both the text and the caret in place, so each row works on copies and keeps
    // its original for the comparison of the return value.
    std::u16string text = c.typed;
    int caret = c.caret;
    const bool changed = FilterPatternText(text, caret);
    EXPECT_EQ(changed, c.typed != c.kept);
    EXPECT_TRUE(text == c.kept);
    EXPECT_EQ(caret, c.caretAfter);
  }
}

// The root folder and a folder typed with a trailing slash already end in the separator; adding
// another would give "//FW.BIN" for the first case.
TEST(ChosenPath, JoinsFolderAndFileWithOneSlash) {
  EXPECT_EQ(ChosenPath("/", "FW.BIN"), "/FW.BIN");
  EXPECT_EQ(ChosenPath("/media/usb", "fw.bin"), "/media/usb/fw.bin");
  EXPECT_EQ(ChosenPath("/media/usb/", "fw.bin"), "/media/usb/fw.bin");
}

TEST(RootOf, TheLongestRootThatHoldsThePath) {
  const std::vector<std::string> roots = {"/", "/home/user", "/media/user/USB"};
  EXPECT_EQ(RootOf("/", roots), 0u);
  EXPECT_EQ(RootOf("/work/fw", roots), 0u);
  EXPECT_EQ(RootOf("/home/user", roots), 1u);
  // Both "/" and "/home/user" hold this path, so the order of the list must not decide: the longer
  // root wins and its index, 1, is returned.
  EXPECT_EQ(RootOf("/home/user/fw", roots), 1u);
  EXPECT_EQ(RootOf("/home/username", roots), 0u);  // a longer name is not inside
  EXPECT_EQ(RootOf("/media/user/USB/x/y", roots), 2u);
  // Index 0 is also the fallback, so a caller cannot take a result of 0 as proof that the first
  // root contains the path.
  EXPECT_EQ(RootOf("/x", {"/home/user"}), 0u);  // none holds it
}

// A firmware file of a few blocks in the folder.
std::string FirmwareIn(const TempDir& dir) {
  const std::string path = dir.File("FW.BIN");
  // 1500 is not a multiple of 512: such an image divides into two full blocks and a last one of
  // 476 bytes.
  TempDir::Write(path, std::string(1500, '\x5a'));
  return path;
}

// Members are initialised in the order they are declared, so the clock must come before the
// device, the device, clock and events before the session, and the backups' folder before the
// firmware file written into it.
struct StartRig {
  VirtualClock clock;
  ScriptedDevice device{clock};
  NoEventPump events;
  Session session{device, clock, events};
  RecordingMessages messages;
  TempBackups kept;
  std::string firmware = FirmwareIn(kept.dir);
  int transfers = 0;
  bool Start(const std::string& path, bool succeeds) {
    // The callback only counts its calls and returns the chosen outcome. It leaves AdapterMode
    // alone, so a mode change seen after Start was made by StartUpdate itself.
    return StartUpdate(session, messages, kept.backups, path, [&](TransferReport&) {
      ++transfers;
      return succeeds;
    });
  }
};

TEST(StartUpdate, WithoutAFileNothingHappens) {
  StartRig rig;
  rig.session.AdapterMode = kNormal;
  EXPECT_FALSE(rig.Start("", true));  // an unscripted question would throw
  EXPECT_EQ(rig.transfers, 0);
  EXPECT_EQ(rig.session.AdapterMode, kNormal);
}

// A file the adapter cannot get is refused with its reason before the
// question, in normal and in update-only mode: nothing asked, kept or sent.
TEST(StartUpdate, AFileThatCannotBeSentIsRefusedWithItsReason) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    // Expected as the third line of the warning. The English reasons are the system's own error
    // texts, for a missing file and for a loop of symbolic links.
    const char* reason;
  } cases[] = {
      {"empty", [](const std::string& p) { TempDir::Write(p, ""); },
       "空のファイルです（0 バイト）"},
      {"gone", [](const std::string& p) { std::filesystem::remove(p); },
       "No such file or directory"},
      {"FIFO", [](const std::string& p) { test::MakeOddFile(test::OddKind::Fifo, p, 0); },
       "通常のファイルではありません"},
      {"folder", [](const std::string& p) { test::MakeOddFile(test::OddKind::Folder, p, 0); },
       "通常のファイルではありません"},
      {"too large",
       [](const std::string& p) {
         // The argument is the limit itself and the file comes out one byte above it, 16777217
         // against 16777216, which tests the first size that must be refused.
         test::MakeOddFile(test::OddKind::Oversized, p, kLargestFirmware);
       },
       "大きすぎます（16777217 バイト、上限 16777216 バイト）"},
      {"unreadable",
       [](const std::string& p) { test::MakeOddFile(test::OddKind::Unreadable, p, 0); },
       "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    for (int mode : {kNormal, kUpdateIncomplete}) {
      SCOPED_TRACE(std::string(c.what) + (mode == kNormal ? " normal" : " unfinished"));
      // A fresh rig for each pass writes a valid firmware file again, which make then replaces
      // with the bad one; counters and recorded messages also start empty.
      StartRig rig;
      rig.session.AdapterMode = mode;
      c.make(rig.firmware);
      EXPECT_FALSE(rig.Start(rig.firmware, true));  // an unscripted question would throw
      EXPECT_EQ(rig.transfers, 0);
      ASSERT_EQ(rig.messages.shown.size(), 1u);
      const RecordingMessages::Box& box = rig.messages.shown[0];
      EXPECT_EQ(box.kind, RecordingMessages::Box::Kind::Warning);
      EXPECT_EQ(box.title, "ｴﾗｰﾒｯｾｰｼﾞ");
      EXPECT_EQ(box.text, "バージョンアップファイルとして使用できません。\r" + rig.firmware + "\r" +
                              c.reason + "\r何も送信していません。");
      EXPECT_TRUE(rig.kept.Kept().empty());
      EXPECT_EQ(rig.device.Written(), "");
      EXPECT_EQ(rig.session.AdapterMode, mode);
    }
  }
}

TEST(StartUpdate, CancelInTheQuestionLeavesEverythingAsItWas) {
  StartRig rig;
  rig.session.AdapterMode = kNormal;
  // The version is held as a number and shown with two decimals, so 1.4 must appear as V1.40 in
  // the question.
  rig.session.image.RomVersion = 1.4f;
  const std::string file = rig.kept.dir.File("K58V160.BIN");
  TempDir::Write(file, std::string(3000, 'x'));
  rig.messages.answers = {Answer::Cancel};
  EXPECT_FALSE(rig.Start(file, true));
  EXPECT_EQ(rig.transfers, 0);
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].title, "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ実行の確認");
  EXPECT_EQ(rig.messages.shown[0].text, "ファイル: " + file +
                                            "\rサイズ: 3000 バイト\rＴＡのファームウェア: V1.40\r\r"
                                            "本当に実行してよろしいですか？");
  EXPECT_EQ(rig.messages.shown[0].buttons, Buttons::OkCancel);
  EXPECT_EQ(rig.session.AdapterMode, kNormal);
}

// The question names the file, its size and what the adapter runs, an
// unfinished update included.
TEST(ConfirmUpdateText, NamesTheFileItsSizeAndTheFirmwareRunning) {
  TempDir dir;
  const std::string empty = dir.File("EMPTY.BIN");
  TempDir::Write(empty, "");
  EXPECT_EQ(
      ConfirmUpdateText(empty, 1.6f),
      "ファイル: " + empty +
          "\rサイズ: 0 バイト\rＴＡのファームウェア: V1.60\r\r本当に実行してよろしいですか？");
  // A missing file gives an unknown size instead of a failure, distinct from the 0 bytes of an
  // empty one. Version 0 is what marks the update as unfinished in the text.
  EXPECT_EQ(ConfirmUpdateText("/not/there.BIN", 0.0f),
            "ファイル: /not/there.BIN\rサイズ: 不明\rＴＡのファームウェア: "
            "V0.00（バージョンアップ未完）\r\r本当に実行してよろしいですか？");
}

TEST(StartUpdate, EitherOutcomeIsReportedAndLeavesUpdateOnlyMode) {
  using Kind = RecordingMessages::Box::Kind;
  const struct {
    bool succeeds;
    Kind kind;
    const char* title;
    const char* text;
  } cases[] = {
      {true, Kind::Information, "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ終了",
       "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟが終了しました。\r設定ﾕｰﾃｨﾘﾃｨを終了します。"},
      {false, Kind::Warning, "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ失敗",
       "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟに失敗しました。\r設定ﾕｰﾃｨﾘﾃｨを終了します。"},
  };
  for (const auto& c : cases) {
    StartRig rig;
    rig.session.AdapterMode = kNormal;
    rig.messages.answers = {Answer::Ok};
    // The result says that the update was carried out, not that it worked: it is true for a failed
    // transfer as well, and false when the user cancels or the file is refused.
    EXPECT_TRUE(rig.Start(rig.firmware, c.succeeds));
    EXPECT_EQ(rig.transfers, 1);
    // Just the question and the outcome: a backup that succeeds shows no box of its own in
    // between.
    ASSERT_EQ(rig.messages.shown.size(), 2u);
    EXPECT_EQ(rig.messages.shown[1].kind, c.kind);
    EXPECT_EQ(rig.messages.shown[1].title, c.title);
    EXPECT_EQ(rig.messages.shown[1].text, c.text);
    EXPECT_EQ(rig.session.AdapterMode, kUpdateIncomplete);
  }
}

// The settings an update may overwrite are kept before "AT&#K58" goes out,
// exactly as the adapter had them; an unfinished update has none to keep.
TEST(StartUpdate, KeepsTheAdaptersSettingsBeforeTheTransferFromNormalModeOnly) {
  for (int mode : {kNormal, kUpdateIncomplete}) {
    SCOPED_TRACE(mode);
    ConnectedRig rig(Adapter(230400, true, true, "1.40"));
    rig.adapter.SetValue("$A8", "1");
    rig.adapter.SetValue("$E1", "0312345678");
    ASSERT_TRUE(ReadSettingsImage(rig.session.link, rig.session.image));
    // A copy taken before the update, so the backup is compared with what was read from the
    // adapter and not with whatever the session holds afterwards.
    const SettingsImage adapterHad = rig.session.image;
    rig.session.AdapterMode = mode;
    TempBackups kept;
    rig.messages.answers = {Answer::Ok};
    std::size_t keptBeforeTransfer = 0;
    ASSERT_TRUE(StartUpdate(rig.session, rig.messages, kept.backups, FirmwareIn(kept.dir),
                            [&](TransferReport&) {
                              // Counted inside the callback because a count taken after
                              // StartUpdate returns could not show that the backup came before the
                              // transfer.
                              keptBeforeTransfer = kept.Kept().size();
                              return true;
                            }));
    // The history names the version it started from and that backup.
    std::vector<UpdateRecord> records;
    std::string error;
    ASSERT_TRUE(UpdateHistory(UpdateHistory::BesideBackups(kept.backups.Folder()))
                    .Read(records, error));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].result, "ok");
    // The adapter and the image read from it are set up alike in both passes, so the mode alone
    // turns the recorded version into 0.00.
    EXPECT_EQ(records[0].before, mode == kNormal ? "1.40" : "0.00");
    // The list is indexed only in normal mode; in the other pass it is empty and at(0) would
    // throw.
    EXPECT_EQ(records[0].backup, mode == kNormal ? kept.Kept().at(0).path : "");
    if (mode == kUpdateIncomplete) {
      EXPECT_EQ(keptBeforeTransfer, 0u);
      // Not even the folder is created, yet the history was read above, so the history must live
      // outside the backup folder.
      EXPECT_FALSE(std::filesystem::exists(kept.backups.Folder()));
      continue;
    }
    ASSERT_EQ(keptBeforeTransfer, 1u);
    const BackupListing listed = kept.Kept().front();
    EXPECT_EQ(listed.reason, "update");
    EXPECT_EQ(listed.firmware, "1.40");
    Backup backup;
    ASSERT_EQ(ReadBackup(TempDir::Read(listed.path), SettingsImage(), backup), std::nullopt);
    for (const EntryDefinition& entry : SettingsImage::Entries()) {
      // Only entries that a read-out fills for firmware 1.40 are compared; the others do not come
      // from the adapter.
      if (ReadOutFills(entry.reg, 1.4f)) {
        EXPECT_TRUE(backup.image.SameValue(adapterHad, entry.reg)) << entry.reg;
      }
    }
    // These two values were set on the adapter by hand, so checking them directly shows that real
    // settings travelled through, not just matching defaults. The number is read as text to keep
    // its leading zero.
    EXPECT_EQ(backup.image.Int("$A8"), 1);
    EXPECT_EQ(backup.image.Text("$E1"), "0312345678");
  }
}

// The transfer marks the update unfinished before its first block and leaves
// it so when it fails: the history still names what the adapter ran before.
TEST(StartUpdate, TheHistoryNamesTheVersionBeforeTheTransferWhicheverWayItEnds) {
  for (bool succeeds : {false, true}) {
    SCOPED_TRACE(succeeds);
    StartRig rig;
    rig.session.AdapterMode = kNormal;
    rig.session.image.RomVersion = 1.4f;
    rig.messages.answers = {Answer::Ok};
    ASSERT_TRUE(StartUpdate(rig.session, rig.messages, rig.kept.backups, rig.firmware,
                            [&](TransferReport& report) {
                              // Changing the mode inside the callback would make the recorded
                              // version 0.00 if StartUpdate looked it up only after the transfer;
                              // it has to take 1.40 beforehand.
                              rig.session.AdapterMode = kUpdateIncomplete;
                              report.bytesSent = 512;
                              if (succeeds) rig.session.AdapterMode = kNormal;
                              return succeeds;
                            }));
    std::vector<UpdateRecord> records;
    std::string error;
    ASSERT_TRUE(UpdateHistory(UpdateHistory::BesideBackups(rig.kept.backups.Folder()))
                    .Read(records, error));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].before, "1.40");
    // The figure comes from the callback's report and not from the file, which has 1500 bytes, and
    // it is kept on success and on failure.
    EXPECT_EQ(records[0].transferred, 512u);
  }
}

TEST(StartUpdate, WithoutAPlaceForTheBackupItAsksAndGoesOnOnlyWhenTold) {
  for (Answer answer : {Answer::Cancel, Answer::Ok}) {
    StartRig rig;
    rig.session.AdapterMode = kNormal;
    // An ordinary file takes the place of the parent folder, so "blocked/backups" cannot be
    // created and keeping the settings must fail.
    const std::string blocked = rig.kept.dir.File("blocked");
    TempDir::Write(blocked, "");
    rig.kept.backups = AutoBackups(blocked + "/backups");
    // The first answer accepts the update, the second replies to the question about the missing
    // backup.
    rig.messages.answers = {Answer::Ok, answer};
    EXPECT_EQ(rig.Start(rig.firmware, true), answer == Answer::Ok);
    EXPECT_EQ(rig.transfers, answer == Answer::Ok ? 1 : 0);
    // Cancel stops after the two questions, while Ok goes on to the transfer and adds the outcome
    // box, so the count is a minimum.
    ASSERT_GE(rig.messages.shown.size(), 2u);
    EXPECT_EQ(rig.messages.shown[1].title, "自動バックアップ");
    EXPECT_EQ(rig.messages.shown[1].kind, RecordingMessages::Box::Kind::Question);
    EXPECT_NE(rig.messages.shown[1].text.find(blocked + "/backups"), std::string::npos);
    EXPECT_EQ(rig.session.AdapterMode, answer == Answer::Ok ? kUpdateIncomplete : kNormal);
  }
}

}  // namespace
}  // namespace k58
