/*
 * Holds the table of k58ta commands and the checks some of them need before a port is opened. Each
 * row ties a name to its options, an optional check in before, an optional question in asks and
 * the function in run. What a row leaves out keeps its default from CommandSpec, so a row that
 * says nothing about the port does open it. The checks get the CommandHost and hand back only an
 * Outcome, so no file or parsed backup passes from them to run. The rows are constants, reached in
 * order through Commands() or by name through FindCommand().
 */
#include "cli/Commands.h"

#include "cli/CommandHost.h"
#include "cli/UpdateCommand.h"
#include "cli/UpdateRecords.h"
#include "image/SettingsImage.h"
#include "settings/BackupFile.h"
#include "settings/FileIo.h"

namespace k58::cli {
namespace {

// A bad backup is refused before the port is touched.
Outcome CheckBackupFile(CommandHost& host) {
  // LoadBackup needs somewhere to put what it reads, but only its verdict counts here: the object
  // is gone when the check returns. A run function therefore cannot count on finding the backup
  // already loaded by this step. The restore, apply and diff rows share the check.
  Backup backup;
  // The outcome is passed on as it is, so the kind of failure and its words are the ones
  // LoadBackup chose, and with them the exit status.
  return host.LoadBackup(SettingsImage(), backup);
}

// Nor is an adapter put into download mode for a file that cannot be sent.
Outcome CheckFirmware(CommandHost& host) {
  // Only the options and the system are handed over, not the adapter's line, because the check
  // runs while the port is still closed. Code added here must not ask the host for its line
  // either.
  return CheckFirmwareFile(host.Options(), host.System());
}

// Nor is the long read-out spent on a backup that has nowhere to go; the
// file itself is made only once there is something to write.
Outcome CheckNewFile(CommandHost& host) {
  // The argument after the command's name: backup, the one row that uses this check, sets
  // takesFile. The reference avoids a copy and serves both the attempt and the message.
  const std::string& file = host.Options().file;
  // Create puts the reason for a failure here, in the language passed to it, and the reason
  // becomes the second value in the CannotWrite message, after the file's name.
  std::string error;
  // The probe is declared inside the if, so it is destroyed at the end of that statement, on
  // success as on failure. Create is the one call made on it: nothing is written through it.
  // Passing says only that the file could be made at this moment. The folder can change or fill up
  // during the read-out, so the later write still has to handle its own failure, and this check
  // cannot replace that. A failure here is of kind File, exit status 6.
  if (NewFile probe; !probe.Create(file, error, host.System().language))
    return Outcome::Failed(Failure::File, host.Say(Msg::CannotWrite, {file, error}));
  // By now the probe is gone and holds nothing open, so the later write of the same FILE does not
  // meet it.
  return Outcome::Done();
}

// In the order --help lists them.
constexpr CommandSpec kCommands[] = {
    {.name = "show",
     .options = kWithCharges | kLogRecords | kWithHistory,
     .run = ShowCommand,
     .help = {R"(  show [--json] [--charges] [--log] [--history]
                            every setting: register, dialog and item, value;
                            --charges and --log read the charges and the log
                            too, in the same session (and keep them in the
                            history); --history adds the months kept here
)",
              R"(  show [--json] [--charges] [--log] [--history]
                            全設定値の表示（レジスタ、設定画面と項目、値）。
                            --charges と --log では同じ接続で通信料金と通信記録も
                            読み出す（履歴に記録する）。--history ではこのマシンに
                            記録した月ごとの料金も表示する
)"}},
    {.name = "backup",
     .takesFile = true,
     .before = CheckNewFile,
     .run = BackupCommand,
     .help = {R"(  backup FILE               save the settings to FILE (JSON)
)",
              R"(  backup ファイル           設定値をファイルに保存（JSON）
)"}},
    {.name = "restore",
     .takesFile = true,
     .options = kDryRun | kNoBackup,
     .before = CheckBackupFile,
     .run = RestoreCommand,
     .help = {R"(  restore FILE [--dry-run] [--no-backup]
                            write the settings in FILE to the adapter, dialog
                            by dialog, after keeping its own in the backups
                            folder; --dry-run prints the command lines instead
                            of sending them; --no-backup keeps nothing
)",
              R"(  restore ファイル [--dry-run] [--no-backup]
                            ＴＡの設定値をバックアップフォルダに保存してから、
                            ファイルの設定値を設定画面ごとに書き込む。
                            --dry-run では送信せずにコマンド行を表示する。
                            --no-backup では保存しない
)"}},
    {.name = "apply",
     .takesFile = true,
     .options = kDryRun | kNoStore | kNoBackup,
     .before = CheckBackupFile,
     .run = ApplyCommand,
     .help = {R"(  apply FILE [--dry-run] [--no-store] [--no-backup]
                            bring the adapter to FILE in one session: read
                            it once, then, when something differs, keep its
                            settings in the backups folder, write only the
                            dialogs that differ and store (AT$S); --no-store
                            leaves the storing out; --dry-run prints the
                            command lines instead of sending them
)",
              R"(  apply ファイル [--dry-run] [--no-store] [--no-backup]
                            １回の接続でＴＡをファイルの設定値にする。設定値を
                            １回読み出し、違いがあればバックアップフォルダに
                            保存してから、違いのある設定画面だけを書き込み、
                            不揮発性メモリに書き込む（AT$S）。--no-store では
                            AT$S を送らない。--dry-run では送信せずにコマンド行を
                            表示する
)"}},
    {.name = "diff",
     .takesFile = true,
     .before = CheckBackupFile,
     .run = DiffCommand,
     .help = {R"(  diff FILE                 what differs between the adapter and FILE
)",
              R"(  diff ファイル             ＴＡとファイルの設定値の違いを表示
)"}},
    {.name = "backups",
     .opensPort = false,
     .run = BackupsCommand,
     .help = {R"(  backups                   the automatic backups, newest first
)",
              R"(  backups                   自動バックアップの一覧（新しい順）
)"}},
    {.name = "store",
     .run = StoreCommand,
     .help = {R"(  store                     keep the settings after power-off (AT$S)
)",
              R"(  store                     設定値を不揮発性メモリに書き込む（AT$S）
)"}},
    {.name = "reset",
     .options = kYes | kNoBackup,
     .asks = Msg::AskReset,
     .run = ResetCommand,
     .help = {R"(  reset [--yes] [--no-backup]
                            restore the factory settings (AT&F) and read them
                            again, after keeping the adapter's own in the
                            backups folder
)",
              R"(  reset [--yes] [--no-backup]
                            ＴＡの設定値をバックアップフォルダに保存してから、
                            初期値に戻し（AT&F）、読み出す
)"}},
    {.name = "charges",
     .options = kClear | kYes,
     .asks = Msg::AskClearCharges,
     .run = ChargesCommand,
     .help = {R"(  charges [--clear [--yes]] the call charges; --clear clears the accumulated
                            charges first
)",
              R"(  charges [--clear [--yes]] 通信料金。--clear では先に累積料金情報をクリアする
)"}},
    {.name = "log",
     .options = kClear | kYes,
     .asks = Msg::AskClearLog,
     .run = LogCommand,
     .help = {R"(  log [--clear [--yes]]     the communication log; --clear clears it first
)",
              R"(  log [--clear [--yes]]     通信記録。--clear では先に通信記録をクリアする
)"}},
    {.name = "history",
     .options = kCsv | kLogRecords | kAll | kAdapter,
     .opensPort = false,
     .run = HistoryCommand,
     .help = {R"(  history [--json | --csv] [--log] [--adapter KEY | --all]
                            the charges kept on this machine, one row per month
                            (local time) and port; --log the kept log records,
                            oldest first; --adapter names the adapter by the key
                            k58ta history --all shows (needed when several have
                            a history), --all takes every one (no adapter
                            needed)
)",
              R"(  history [--json | --csv] [--log] [--adapter キー | --all]
                            このマシンに記録した通信料金（月ごと、ポートごと、
                            現地時刻）。--log では記録した通信記録（古い順）。
                            --adapter ではＴＡをキーで指定する（複数のＴＡの
                            履歴があるとき）。--all ではすべてのＴＡ（ＴＡは
                            不要）
)"}},
    {.name = "info",
     .runsUnfinished = true,
     .run = InfoCommand,
     .help = {R"(  info                      the firmware version and the product name (also of
                            an adapter whose update did not finish, exit 4)
)",
              R"(  info                      バージョンと製品名称（バージョンアップ未完状態の
                            ＴＡも表示し、終了コード 4）
)"}},
    {.name = "update",
     .takesFile = true,
     .options = kKeepSettings | kYes,
     .runsUnfinished = true,
     .before = CheckFirmware,
     .asks = Msg::AskUpdate,
     .unaskedWithoutTerminal = true,
     .run = UpdateCommand,
     .help = {R"(  update FILE [--keep-settings] [--yes]
                            update the firmware with FILE as the update window
                            does, after keeping the settings in the backups
                            folder, and wait for the adapter to answer again;
                            --keep-settings writes back, and stores, the
                            settings the new firmware changed; on a terminal
                            it asks first, unless --yes
)",
              R"(  update ファイル [--keep-settings] [--yes]
                            ＴＡの設定値をバックアップフォルダに保存してから、
                            ファイルでバージョンアップし、ＴＡの応答を待つ。
                            --keep-settings では新しいファームウェアで変わった
                            設定値を書き戻して保存する。端末では先に確認する
                            （--yes では確認しない）
)"}},
    {.name = "updates",
     .opensPort = false,
     .run = UpdatesCommand,
     .help = {R"(  updates [--json]          the firmware updates k58ta made, newest first: when,
                            file and SHA-256, version before and after, result,
                            the settings kept before
)",
              R"(  updates [--json]          k58ta のバージョンアップの記録（新しい順）: 日時、
                            ファイルと SHA-256、前後のバージョン、結果、
                            バージョンアップ前の設定値
)"}},
    {.name = "ports",
     .opensPort = false,
     .run = PortsCommand,
     .help = {R"(  ports [--json]            COM1 to COM9: the device each one is, where that
                            comes from, whether you may open it (no adapter
                            needed)
)",
              R"(  ports [--json]            COM1～COM9 のデバイス、その指定元、使用可否の表示
                            （ＴＡは不要）
)"}},
};

}  // namespace

// The span looks into the static array itself, so it stays valid for the whole run and nobody has
// to free it. Its length comes from the array, so a new row needs no count changed. Its order is
// the row order: moving a row moves the command in whatever walks the span.
std::span<const CommandSpec> Commands() { return kCommands; }

// Finds a row by its whole name, case included: "backup" finds backup and not backups, while
// "back" or "Backup" finds nothing. The pointer leads into the static table, so it stays valid and
// must not be deleted. A caller has to test it for null before using it.
const CommandSpec* FindCommand(std::string_view name) {
  // The reference matters: with a copy in the loop, the address returned below would point to an
  // object that ends with the loop step.
  for (const CommandSpec& command : kCommands) {
    // Two string views are equal only when their lengths are too, so update and updates cannot be
    // mistaken for each other, whichever row comes first. The first match wins: a second row of
    // the same name would be listed by Commands() but never found here.
    if (command.name == name) return &command;
  }
  // An unknown name, or an empty one, is not reported here; the words and the exit status are left
  // to the caller.
  return nullptr;
}

}  // namespace k58::cli
