/*
 * Carries out one firmware update from the command line, from keeping the settings to writing them
 * back. Run puts the adapter's settings in a backup, or for an unfinished adapter looks for an
 * earlier one if asked, and then hands over to Transfer, which leads on to AwaitRestart and, where
 * settings are to return, KeepSettings. The steps fill one shared JSON document, doc_, and the
 * facts for the history as they go, so a run that stops half way still tells how far it came.
 * Finish closes both; only a failed first read-out bypasses it and returns its own outcome.
 */
#include "cli/UpdateCommand.h"

#include <algorithm>
#include <sstream>

#include "cli/Failures.h"
#include "cli/LineSenders.h"
#include "cli/SettingsReport.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareTransfer.h"
#include "firmware/UpdateHistory.h"
#include "image/AnswerValues.h"
#include "image/ReadSettingsImage.h"
#include "settings/AutoBackups.h"
#include "settings/BackupFile.h"
#include "settings/FileIo.h"
#include "settings/Restore.h"
#include "settings/SettingsCatalog.h"
#include "settings/SettingsWords.h"
#include "settings/TextTable.h"
#include "startup/IdentifyAdapter.h"

namespace k58::cli {
namespace {

// How long a freshly updated adapter may take to answer its identification.
constexpr int kRestartSeconds = 60;

// Shared by CheckFirmwareFile and by TransferFailed for the File stage, so an unusable file reads
// the same at either point. {0} is the file, {1} the reason.
constexpr Bilingual kUnusableFirmware = {
    "cannot send {0} as a firmware file: {1}; nothing was sent",
    "{0} はファームウェアファイルとして使用できません: {1}。何も送信していません"};

// The boxes the transfer would show are the window's; k58ta says the same
// in its own words, from the transfer's report.
class NoBoxes final : public Messages {
 public:
  void Show(StandardBox, int) override {}
  // A question raised during the transfer is answered Cancel at once, so the command line never
  // waits for a button nobody can press.
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::Cancel; }
  void Inform(const std::string&, const std::string&) override {}
};

// One object serves one run: its fields start empty and are filled step by step, without a reset.
// The base is private, so only the class itself can pass *this as the transfer's view, which
// Transfer does. The host, its options, system and session are held by reference and must outlive
// the object.
class Updater final : private TransferView {
 public:
  explicit Updater(CommandHost& host)
      : host_(host), options_(host.Options()), sys_(host.System()), session_(host.Line()) {}

  Outcome Run();

 private:
  std::string Say(const Bilingual& text, std::initializer_list<std::string_view> args = {}) const {
    return k58::Say(sys_.language, text, args);
  }
  // Silent with --json, so that the progress of the run doesn't mix with the single document that
  // Finish prints to the same stream.
  void Report(const std::string& line) {
    if (!options_.json) sys_.out << line << "\n";
  }
  // The run's end: recorded, and with --json its document printed.
  Outcome Finish(Outcome ended) {
    // The result goes into the document before it is printed, and the history is written in
    // between. A history that can't be written therefore changes neither "ok" nor "error".
    doc_["ok"] = static_cast<bool>(ended);
    doc_["error"] = ended.ErrorObject();
    Record(ended);
    if (options_.json) sys_.out << DocumentText(doc_);
    return ended;
  }
  // A failure of the update itself, which its document holds.
  Outcome Failed(Failure kind, const std::string& message) {
    return Finish(Outcome::Failed(kind, message).InDocument());
  }
  void Record(const Outcome& ended);
  Outcome FindKeptSettings();
  Outcome KeepBackup(const SettingsImage& image);
  Outcome Transfer();
  Outcome TransferFailed(const TransferReport& report);
  Outcome AwaitRestart();
  Outcome KeepSettings();

  void ShowStatus(const std::string& status, bool) override {
    // Only the reading status has its own text; any other status counts as the start of sending
    // and shows zero per cent.
    if (status == kReadingStatus) {
      host_.Progress(Say({"reading {0}; the adapter's download mode takes {1} s",
                          "{0} を読み込み中。ダウンロードモードへの切り替えに {1} 秒かかります"},
                         {options_.file, std::to_string(kDownloadModeSeconds)}));
    } else {
      // The leading space belongs to the text: the pattern has none between the colon and {0}, so
      // " 0" gives "sending the firmware: 0 %".
      ShowPercent(" 0");
    }
  }
  void ShowPercent(const std::string& percent) override {
    host_.Progress(Say({"sending the firmware:{0} %", "バージョンアップ実行中:{0} %"}, {percent}));
  }

  CommandHost& host_;
  const CliOptions& options_;
  CliSystem& sys_;
  Session& session_;
  Json doc_;
  // Filled only when the adapter's settings could be read; for an unfinished adapter it keeps its
  // default values and isn't used.
  SettingsImage before_;
  bool unfinishedBefore_ = false;
  std::string backupPath_;
  // Where --keep-settings brings the settings back from, and its text.
  std::string keepFrom_;
  // The backup's text is held in memory from before the transfer, so KeepSettings doesn't depend
  // on reading the file again after the update.
  std::string keepText_;
  std::string sha256_;
  // For the record: the versions before and after ("0.00" for unfinished,
  // empty where not known) and the bytes that went out.
  std::string firmwareBefore_;
  std::string firmwareAfter_;
  std::size_t transferred_ = 0;
};

Outcome Updater::Run() {
  Session& session = session_;
  unfinishedBefore_ = session.AdapterMode == kUpdateIncomplete;
  // Every top-level key is set here with its starting value, so the document has the same shape
  // wherever the run ends. Later steps only overwrite: null in "after" means that no version check
  // was reached, and "stored" turns true only after AT$S succeeded.
  doc_ = {{"file", options_.file},
          {"adapter", AdapterObject(host_.Adapter())},
          {"before", {{"firmware", Json()}, {"unfinished", unfinishedBefore_}}},
          {"after", Json()},
          {"bytes", Json()},
          {"transferred", 0},
          {"backup", Json()},
          {"keepSettings", options_.keepSettings},
          {"keptSettings", Json()},
          {"stored", false},
          {"adapterState", unfinishedBefore_ ? "unfinished" : "normal"},
          {"ok", false},
          {"error", Json()}};
  if (unfinishedBefore_) {
    firmwareBefore_ = "0.00";
    doc_["before"]["firmware"] = firmwareBefore_;
    Report(
        Say({"the adapter's last firmware update did not finish (version 0.00): its settings "
             "cannot be read, so none are kept before the update",
             "ＴＡはバージョンアップ未完状態（V0.00）のため設定値を読み出せません。"
             "バージョンアップ前の設定値は保存しません"}));
    // Without --keep-settings an unfinished adapter goes straight to the transfer. A failure
    // returned here has already passed through Finish, so it is handed on as it is; finishing it
    // again would record and print it twice.
    if (options_.keepSettings) {
      if (Outcome found = FindKeptSettings(); !found) return found;
    }
  } else {
    // Nothing has been sent yet: the read-out's own error document is the answer.
    if (Outcome read = host_.ReadImage(before_); !read) return read;
    firmwareBefore_ = VersionText(before_.RomVersion);
    doc_["before"]["firmware"] = firmwareBefore_;
    if (Outcome kept = KeepBackup(before_); !kept) return kept;
    // From here on both ways into the transfer look alike: keepFrom_ names the source and
    // keepText_ holds its text, whether just made or found by FindKeptSettings.
    keepFrom_ = backupPath_;
    keepText_ = BackupText(before_, IsoDate(sys_.now()), host_.Adapter());
  }
  return Transfer();
}

// An unfinished adapter's settings cannot be read, but the update that left
// it so kept them: the newest update backup of this adapter brings them
// back. Which one, or that there is none, is said before anything is sent,
// and a backup that cannot serve stops the update before it starts.
Outcome Updater::FindKeptSettings() {
  const AutoBackups backups(sys_.backupFolder, sys_.now);
  const std::string key = AdapterKey(host_.Adapter());
  const std::optional<BackupListing> newest = backups.Newest(BackupReason::Update, key);
  // Having no backup is no failure: the update goes ahead, and keepFrom_ stays empty, which later
  // makes AwaitRestart skip KeepSettings.
  if (!newest) {
    Report(Say({"--keep-settings: no update backup of this adapter ({0}) in {1}: there are no "
                "settings to bring back",
                "--keep-settings: {1} にこのＴＡ（{0}）のバージョンアップ前の設定値がないため、"
                "戻す設定値がありません"},
               {key.empty() ? "—" : key, backups.Folder()}));
    return Outcome::Done();
  }
  std::string error;
  Backup checked;
  if (!ReadFileText(newest->path, kLargestBackup, keepText_, error, sys_.language)) {
    return Failed(Failure::File,
                  Say({"--keep-settings: cannot read {0}, the newest update backup of this "
                       "adapter: {1}; nothing was sent",
                       "--keep-settings: このＴＡの最新のバージョンアップ前の設定値 {0} を読めま"
                       "せん: {1}。何も送信していません"},
                      {newest->path, error}));
  }
  // This parse only tests that the text is sound while nothing has been sent; its result is
  // dropped. The adapter's current settings can't be read yet, so an empty image stands in, and
  // KeepSettings parses the same text again against the real one.
  if (const std::optional<FileFault> fault = ReadBackup(keepText_, SettingsImage(), checked)) {
    return Failed(
        Failure::File,
        Say({"--keep-settings: {0}, the newest update backup of this adapter, is "
             "unsound at {1}: {2}; nothing was sent",
             "--keep-settings: このＴＡの最新のバージョンアップ前の設定値 {0} が正しく"
             "ありません（{1}: {2}）。何も送信していません"},
            {newest->path, FaultPlace(sys_.language, *fault), FaultText(sys_.language, *fault)}));
  }
  // Set only after the file was read and parsed, so a non-empty keepFrom_ implies that keepText_
  // has passed the check.
  keepFrom_ = newest->path;
  Report(Say({"--keep-settings: the settings come back from {0}, the newest update backup of "
              "this adapter ({1})",
              "--keep-settings: このＴＡの最新のバージョンアップ前の設定値 {0}（{1}）から設定値"
              "を戻します"},
             {keepFrom_, newest->isoDate.empty() ? newest->date : newest->isoDate}));
  return Outcome::Done();
}

// Each run that reached the adapter leaves its outcome in the history; a
// history that cannot be written is said, and changes nothing else.
void Updater::Record(const Outcome& ended) {
  const UpdateHistory history(UpdateHistory::BesideBackups(sys_.backupFolder));
  // An empty path means there is no history to write to, and the run ends without a record or a
  // message.
  if (history.Path().empty()) return;
  UpdateRecord record;
  record.date = OffsetDate(IsoDate(sys_.now()));
  record.adapter = host_.Adapter();
  record.file = options_.file;
  record.sha256 = sha256_;
  record.before = firmwareBefore_;
  record.after = firmwareAfter_;
  // Either "ok" or the name of the failure kind; the versions and the hash stay empty strings if
  // the run ended before they were known.
  record.result = ended ? std::string("ok") : std::string(FailureName(ended.Kind()));
  record.transferred = transferred_;
  record.backup = backupPath_;
  std::string error;
  if (!history.Append(record, error)) {
    host_.Tell(Say({"the update is not recorded in {0}: {1}",
                    "バージョンアップの記録を {0} に書き込めません: {1}"},
                   {history.Path(), error}));
  }
}

// The adapter's settings as read, kept before the first byte of the update,
// as the update window keeps them.
Outcome Updater::KeepBackup(const SettingsImage& image) {
  const AutoBackups backups(sys_.backupFolder, sys_.now);
  std::string error;
  std::string path;
  if (!backups.Write(image, BackupReason::Update, host_.Adapter(), path, error)) {
    return Failed(Failure::Backup,
                  Say({"cannot keep the adapter's settings before the update in {0}: {1}; "
                       "nothing was sent",
                       "バージョンアップ前のＴＡの設定値を {0} に保存できません: {1}。"
                       "何も送信していません"},
                      {backups.Folder(), error}));
  }
  // Assigned only after the write succeeded, so neither the document nor the history names a
  // backup that wasn't made.
  backupPath_ = path;
  doc_["backup"] = backupPath_;
  Report(Say(
      {"the adapter's settings before the update: {0}", "バージョンアップ前のＴＡの設定値: {0}"},
      {backupPath_}));
  return Outcome::Done();
}

Outcome Updater::Transfer() {
  Session& session = session_;
  NoBoxes boxes;
  TransferReport report;
  const bool done = RunFirmwareTransfer(session, boxes, options_.file, *this, &report);
  host_.Progress({});
  // The figures are copied before the result is looked at, because a failed transfer must also
  // show in the document and the history how many bytes went out.
  doc_["bytes"] = report.fileSize;
  transferred_ = report.bytesSent;
  doc_["transferred"] = transferred_;
  sha256_ = report.sha256;
  if (!done) return TransferFailed(report);
  // Back to the time-outs of command lines.
  session.port.SetWriteTimeouts(0, 10000);
  Report(Say({"the adapter confirmed all {0} bytes of {1}",
              "{1} の {0} バイトすべての受信をＴＡが確認しました"},
             {std::to_string(report.fileSize), options_.file}));
  return AwaitRestart();
}

// Turns the transfer's report into a message and an adapter state. The File, None and Command
// stages return from within the switch, as no firmware has gone out; Blocks and Confirmation break
// out of it to the shared ending, where the adapter may be left unfinished.
Outcome Updater::TransferFailed(const TransferReport& report) {
  using Stage = TransferReport::Stage;
  const std::string file = options_.file;
  const std::string again = "k58ta update " + file;
  // Sent and total together: 4096 of 65536 bytes gives "4096/65536", which the Blocks message
  // shows as "the transfer stopped after 4096/65536 bytes".
  const std::string bytes =
      std::to_string(report.bytesSent) + "/" + std::to_string(report.fileSize);
  std::string why;
  // A lost line is the same cause at whatever stage it happens, so it is worded first. The stages
  // below put in their own reason only while why is still empty.
  if (report.failure == CommandFailure::LineLost) {
    why = Say({"the line to the adapter failed (the cable was pulled or the connection closed)",
               "ＴＡとの回線が切れました（ケーブルが抜けたか、接続が閉じられました）"});
  }
  switch (report.stage) {
    case Stage::File:
    case Stage::None:
      return Failed(Failure::File, Say(kUnusableFirmware, {file, report.fileFault}));
    case Stage::Command: {
      // The download command failed before any block was sent, so the adapter is as it was:
      // "unchanged" if it ran a firmware, still "unfinished" if it came in that way.
      doc_["adapterState"] = unfinishedBefore_ ? "unfinished" : "unchanged";
      if (why.empty()) {
        why = Say({"the adapter refused the download command AT&#K58",
                   "ＴＡがダウンロードコマンド AT&#K58 を受け付けません（ATｺﾏﾝﾄﾞｴﾗｰ）"});
      }
      const std::string state =
          unfinishedBefore_
              ? Say({"the adapter is still unfinished (version 0.00); run {0} again",
                     "ＴＡはバージョンアップ未完状態のままです。{0} を再実行してください"},
                    {again})
              : Say({"it still runs its firmware {0}",
                     "ＴＡのファームウェアは変わっていません（{0}）"},
                    {firmwareBefore_});
      return Failed(FailureOf(report.failure),
                    why + Say({"; nothing of {0} was sent: {1}", "。{0} は送信していません。{1}"},
                              {file, state}));
    }
    case Stage::Blocks:
      if (why.empty()) {
        why =
            report.failure == CommandFailure::Unexpected
                ? Say({"the adapter sent something between the firmware blocks",
                       "ファームウェアの送信中にＴＡからデータが届きました"})
                : Say({"a firmware block could not be written", "ファームウェアを送信できません"});
      }
      why += Say({"; the transfer stopped after {0} bytes", "。{0} バイトで送信を中止しました"},
                 {bytes});
      break;
    case Stage::Confirmation:
      if (why.empty()) {
        why = report.failure == CommandFailure::Refused
                  ? Say({"the adapter refused the firmware file",
                         "ＴＡがファームウェアを拒否しました"})
                  : Say({"the adapter did not confirm the firmware file within 10 seconds",
                         "ＴＡが 10 秒以内にファームウェアの受信を確認しません"});
      }
      why += Say({" ({0} bytes sent)", "（{0} バイト送信）"}, {bytes});
      break;
  }
  // Reached only from Blocks and Confirmation. Once blocks are under way the old firmware can't be
  // counted on, so the state is given as unfinished even if the adapter merely failed to confirm.
  doc_["adapterState"] = "unfinished";
  return Failed(FailureOf(report.failure),
                why + Say({". The adapter may now be left unfinished (version 0.00), able to do "
                           "nothing but an update: run {0} again",
                           "。ＴＡはバージョンアップ未完状態（V0.00）になった可能性があり、"
                           "バージョンアップ以外の機能を実行できません。{0} を再実行してください"},
                          {again}));
}

// The new firmware starts; the adapter is found again at the speed the
// transfer used, within about a minute.
Outcome Updater::AwaitRestart() {
  Session& session = session_;
  SerialPort& port = session.port;
  host_.Progress(Say({"waiting for the adapter to answer again", "ＴＡの応答を待っています"}));
  // The port's own timer serves each read; this one spans the attempts, on
  // a steady time that a clock set forward or back does not shorten.
  Clock& clock = sys_.clock;  // the clock the port counts with
  // 60 * 1000 = 60000 ms from now. The deadline is tested only between attempts, so at least one
  // attempt is made, and one begun just before the end may run past it.
  const Clock::SteadyTime deadline = clock.After(kRestartSeconds * 1000);
  bool found = false;
  std::string identified;  // the answer that said the adapter is back
  for (;;) {
    port.Events().RunPendingEvents();
    if (IdentifyAdapter(session, nullptr, &identified)) {
      found = true;
      break;
    }
    // Tested after a failed attempt and before the pause, so the loop doesn't wait another second
    // when the time is already up.
    if (clock.MillisecondsUntil(deadline) == 0) break;
    clock.Pause(1000);
  }
  host_.Progress({});
  const std::string again = "k58ta update " + options_.file;
  if (!found) {
    doc_["adapterState"] = "unknown";
    return Failed(Failure::NoAnswer,
                  Say({"the adapter took the firmware but has not answered for {0} seconds; "
                       "\"k58ta info\" shows its version once it does; if that is 0.00, run {1} "
                       "again",
                       "ＴＡはファームウェアを受信しましたが {0} 秒間応答しません。応答後 k58ta "
                       "info でバージョンを確認し、0.00 なら {1} を再実行してください"},
                      {std::to_string(kRestartSeconds), again}));
  }
  std::string text;
  std::optional<std::string> ati3;
  // ati3 stays empty when the query fails. That alone doesn't tell a silent adapter from a broken
  // line, so the port is asked as well.
  if (session.link.QueryCommand("ATI3", text)) ati3 = answer::WholeValue(text, "ATI3 = ");
  // The adapter that answered may vanish before its version is asked again:
  // then the version is the one that came, and the line is what failed.
  const bool lost = !ati3 && port.LineFailed();
  // The fresh ATI3 answer comes first. The earlier identification is used only if the line has
  // failed; if the line is up but ATI3 brought nothing, the version stays unknown and is reported
  // as an unexpected answer below.
  const std::optional<float> version =
      ati3   ? answer::VersionFromIdentification(*ati3)
      : lost ? answer::VersionFromIdentification(identified)
             : std::nullopt;
  const bool unfinished = session.AdapterMode == kUpdateIncomplete;
  // The unfinished mode outranks any number parsed above. An empty string means not known; it
  // becomes null in the document and "?" in the message about the lost line.
  const std::string versionText = unfinished ? std::string("0.00")
                                  : version  ? VersionText(*version)
                                             : std::string();
  firmwareAfter_ = versionText;
  doc_["after"] = {{"firmware", versionText.empty() ? Json() : Json(versionText)},
                   {"unfinished", unfinished}};
  // The order of these three checks matters: an unfinished adapter needs another update whatever
  // the line does, and a lost line explains a missing version better than an adapter that won't
  // state it.
  if (unfinished) {
    doc_["adapterState"] = "unfinished";
    return Failed(Failure::UpdateIncomplete,
                  Say({"the adapter confirmed the firmware but now reports version 0.00, an "
                       "unfinished update: run {0} again",
                       "ＴＡはファームウェアの受信を確認しましたが、バージョンアップ未完状態"
                       "（V0.00）です。{0} を再実行してください"},
                      {again}));
  }
  if (lost) {
    // With a version from the identification the firmware is known to have started, so the state
    // is "normal" although the run fails.
    doc_["adapterState"] = version ? "normal" : "unknown";
    return Failed(Failure::LineLost,
                  Say({"the adapter answered with firmware {0}, then the line to it was lost ({1})",
                       "ＴＡはファームウェア {0} で応答しましたが、その後 {1} の回線が切れました"},
                      {versionText.empty() ? "?" : versionText, host_.Where()}));
  }
  if (!version) {
    doc_["adapterState"] = "unknown";
    return Failed(Failure::UnexpectedAnswer,
                  Say({"the adapter answers again but does not say its version (ATI3)",
                       "ＴＡは応答しますがバージョン（ATI3）を返しません"}));
  }
  doc_["adapterState"] = "normal";
  Report(Say({"the adapter now runs firmware {0} (before: {1})",
              "ＴＡのファームウェアは {0} になりました（更新前: {1}）"},
             {versionText, firmwareBefore_}));
  // keepFrom_ is empty here if the adapter came in unfinished and had no update backup; the update
  // then ends as a success with "keptSettings" still null.
  if (options_.keepSettings && !keepFrom_.empty()) return KeepSettings();
  return Finish(Outcome::Done());
}

// What the new firmware changed is written back from the backup as apply
// writes a file: only the dialogs that hold a difference, each whole; then
// stored.
Outcome Updater::KeepSettings() {
  SettingsImage now;
  // Unlike the first read-out in Run, this failure is wrapped in the update's own document: the
  // firmware has already been replaced, and the user needs to know which backup to apply.
  if (Outcome read = host_.ReadImage(now); !read) {
    return Failed(read.Kind(),
                  Say({"the firmware is updated, but its settings could not be read; \"k58ta "
                       "apply {0}\" brings back the ones before the update",
                       "バージョンアップは終了しましたが、設定値を読み出せません。k58ta apply {0} "
                       "でバージョンアップ前の設定値に戻せます"},
                      {keepFrom_}));
  }
  // Through the backup's own format, as apply of the kept file reads it.
  Backup backup;
  if (const std::optional<FileFault> fault = ReadBackup(keepText_, now, backup)) {
    return Failed(Failure::File, keepFrom_ + ": " + FaultText(sys_.language, *fault));
  }
  const std::vector<const SettingsGroup*> differing =
      DialogsHolding(CompareWithBackup(now, backup));
  // The values come from the backup, while the image just read from the new firmware is the target
  // they are planned for. The plan must outlive the progress callback below, which captures it by
  // reference for the total.
  const RestorePlan plan = PlanRestore(backup.image, now, OnlyDialogs(differing));
  CountedLines counted(session_.link, [&](int done) {
    host_.Progress(
        Say({"bringing back the settings: command {0}/{1}", "設定値を戻しています: {0}/{1}"},
            {std::to_string(done), std::to_string(plan.LineCount())}));
  });
  const RestoreOutcome outcome = SendRestore(plan, now, counted);
  host_.Progress({});

  Json dialogs = Json::array();
  const int sent = LinesSent(outcome);
  std::string names;
  // Lists what became of each group in the outcome, including a failed one. Only a dialog that was
  // started and didn't fail counts as written and enters names, which the success message shows
  // separated by commas.
  for (const GroupRestore& group : outcome.groups) {
    const std::string caption = DialogCaption(*group.group);
    const bool wrote = group.started && !group.failed;
    if (wrote) names += (names.empty() ? "" : ", ") + caption;
    dialogs.push_back({{"dialog", caption},
                       {"differs", group.chosen},
                       {"written", wrote},
                       {"sent", group.sent},
                       {"failed", FailedLineObject(group)}});
  }
  // Stored before the failure check, so a restore that stopped half way still shows its source,
  // the lines sent and the dialog that failed.
  doc_["keptSettings"] = {{"from", keepFrom_},
                          {"dialogsDiffering", differing.size()},
                          {"linesSent", sent},
                          {"dialogs", dialogs}};
  // Returning here keeps AT$S from being sent, so a partly restored set of settings isn't made
  // permanent.
  if (const GroupRestore* failed = FailedGroup(outcome)) {
    return Failed(
        FailureOf(failed->failure),
        Say({"the firmware is updated, but bringing back the settings stopped at {0} ({1}); "
             "nothing is stored; \"k58ta apply {2}\" brings them back",
             "バージョンアップは終了しましたが、設定値を戻す途中で止まりました（{1}）。"
             "保存していません。k58ta apply {2} で元に戻せます"},
            {failed->failedLine,
             CommandFailedText(sys_.language, failed->failure, failed->failedLineWentOut,
                               failed->failedLine, host_.Where()),
             keepFrom_}));
  }
  // Nothing differed, so AT$S isn't sent either: the run succeeds with "stored" still false.
  if (differing.empty()) {
    Report(Say({"the new firmware kept every setting: nothing to bring back",
                "新しいファームウェアは設定値をすべて保持しています（戻す設定値なし）"}));
    return Finish(Outcome::Done());
  }
  Report(Say({"brought back what the new firmware changed, {0} commands: {1}",
              "新しいファームウェアで変わった設定値を戻しました（コマンド {0} 件）: {1}"},
             {std::to_string(sent), names}));
  // Sent once, after all planned dialogs went through. The line is counted if it was written, even
  // if the adapter then refused it: 12 restore lines and a written AT$S give "linesSent" 13, while
  // the message above still says 12.
  const bool stored = session_.link.SendCommand("AT$S");
  // Every line that went out, AT$S too.
  if (session_.link.LastWritten()) doc_["keptSettings"]["linesSent"] = sent + 1;
  if (!stored) {
    const FailedCommand store = FailedOn(session_.link, "AT$S");
    return Failed(host_.KindOf(store), Say({"the settings brought back are not stored: {0}",
                                            "戻した設定値は保存されていません: {0}"},
                                           {host_.FailedText(store)}));
  }
  doc_["stored"] = true;
  Report(Say({"settings stored in the adapter's non-volatile memory",
              "設定値をＱＮＴミルトＫ－５８ＴＡの不揮発性メモリに書き込みました"}));
  return Finish(Outcome::Done());
}

}  // namespace

// Reads the whole file and drops its contents; only the verdict counts. It takes options and
// system but no session, so it can run before there is a line to an adapter, and its failure has
// no update document behind it.
Outcome CheckFirmwareFile(const CliOptions& options, CliSystem& sys) {
  std::string image;
  std::string why;
  if (ReadFirmwareFile(options.file, image, &why, sys.language)) return Outcome::Done();
  return Outcome::Failed(Failure::File, Say(sys.language, kUnusableFirmware, {options.file, why}));
}

Outcome UpdateCommand(CommandHost& host) {
  Updater updater(host);
  return updater.Run();
}

}  // namespace k58::cli
