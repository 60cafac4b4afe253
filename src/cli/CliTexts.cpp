/*
 * Turns message ids into finished English or Japanese text for the k58ta command line.
 * LanguageFromEnvironment derives the language from the locale variables; the other functions take
 * it as an argument, and the texts sit in constant tables, so the calls need no particular order.
 * Text is the way into the message table: it finds the row of a Msg and fills in the arguments, or
 * puts the usage together from a head, the help of each command and a tail. SearchFailureText
 * first decides which message fits a failed search and then goes through Text, while PortName
 * reads a small table of its own.
 */
#include "cli/CliTexts.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "cli/Commands.h"
#include "startup/IdentifyAdapter.h"
#include "startup/PortOverview.h"

namespace k58::cli {
namespace {

// Before the commands' lines (each command's own are in its row of the
// commands table), and after them.
constexpr Bilingual kUsageHead = {
    R"(usage: k58ta [--port N | --device PATH] [--speed N] [--trace FILE] [--json] COMMAND

Shows, backs up and restores the settings of the QNT Milto K-58TA ISDN terminal
adapter over a serial line, and updates its firmware.

commands:
)",
    R"(使い方: k58ta [--port N | --device パス] [--speed N] [--trace ファイル] [--json] コマンド

ＱＮＴミルトＫ－５８ＴＡの設定をシリアル回線経由で表示・保存・復元し、バージョンアップします。

コマンド:
)"};
// A raw string, so line breaks and column spacing print as they stand here. The line break right
// after the opening parenthesis leaves a blank line between the last command's help and the
// options. Text appends this without filling in arguments, so the braces in the --json lines come
// out literally. Speeds, exit statuses and search rules are written out by hand in both languages:
// a change in behaviour has to be carried into each of the two.
constexpr Bilingual kUsageTail = {
    R"(
options:
  --port N        COMn, N from 1 to 9 (default: the port in COMPORT.DAT, else COM1)
  --device PATH   a serial device by its path, for example /dev/ttyUSB0, or a
                  port server's port: rfc2217://HOST:PORT or tcp://HOST:PORT
  --trace FILE    record every line sent and received, with times, in FILE
  --speed N       try only N bit/s (230400, 115200, 57600, 38400, 19200 or 9600);
                  without it the speed that last answered on the device comes
                  first, then the others from 230400 down
  --json          one JSON document on standard output, for scripts (any command;
                  a failure answers {"error": {"exitStatus", "kind", "message"}})
  -h, --help      this text
  --version       the version
  --yes           reset, --clear and update without asking; on a terminal they
                  ask first, elsewhere reset and --clear need --yes

COMn is the device in the environment variable K58TA_COMn when it is set,
else the one ~/.config/k58ta/ports.conf names, else the n-th serial device
present (USB-serial cables first, by their names in /dev/serial/by-id, then
on-board ports); "k58ta ports" shows which. A COMn without a device fails at
once. A restore changes the settings the adapter works with; "k58ta store"
keeps them after power-off.

A device may be a port server's port, in --device, K58TA_COMn and ports.conf
alike: rfc2217://HOST:PORT (RFC 2217: the line speed is set over the network,
and the search steps through the speeds) or tcp://HOST:PORT (raw bytes: the
server's own line speed must be the adapter's, 230400 bit/s unless changed).
HOST is a name, an IPv4 address or an IPv6 address in brackets
(rfc2217://[::1]:7000).

Before a restore sends anything, the adapter's settings are kept in the backups
folder, $XDG_STATE_HOME/k58ta/backups (~/.local/state/k58ta/backups), where
k58ta-setup keeps them before restoring defaults, a firmware update or a
restore. Each names the adapter it came from; the newest 20 of each adapter
stay. "k58ta restore" of such a file brings them back.

exit status:
  0  done; for diff: no difference
  1  diff: the adapter and the file differ
  2  wrong usage
  3  the port cannot be opened, or no adapter answers on it
  4  the adapter's last firmware update did not finish
  5  a command failed: the adapter refused it, did not answer, answered
     otherwise than the adapter does, or the line was lost
  6  a file cannot be read or written (the automatic backup too), or the backup
     is unsound; nothing was sent
  7  the question before reset, --clear or update was answered no; nothing
     was sent
)",
    R"(
オプション:
  --port N        COMn（N は 1～9。省略時は COMPORT.DAT のポート、なければ COM1）
  --device パス   シリアルデバイスをパスで指定（例: /dev/ttyUSB0）、または
                  ポートサーバーのポート（rfc2217://ホスト:ポート、tcp://ホスト:ポート）
  --trace ファイル 送受信したすべての行を時刻付きでファイルに記録
  --speed N       N bit/s だけを試す（230400、115200、57600、38400、19200、9600）。
                  省略時はそのデバイスで前回応答した速度を先に、続いて残りを
                  230400 から順に試す
  --json          結果を JSON で標準出力に出力（全コマンド、スクリプト用。
                  失敗時は {"error": {"exitStatus", "kind", "message"}}）
  -h, --help      この説明
  --version       バージョンの表示
  --yes           reset、--clear、update を確認なしで実行（端末では確認し、
                  それ以外では reset と --clear に --yes が必要）

COMn は環境変数 K58TA_COMn があればそのデバイス、なければ ~/.config/k58ta/ports.conf
で指定したデバイス、それもなければ n 番目に見つかったシリアルデバイス（USB シリアル
ケーブルを /dev/serial/by-id の名前順に、続いて内蔵ポート）です。割り当ては
k58ta ports で確認できます。デバイスのない COMn はすぐにエラーになります。
restore で書き込んだ設定値は、k58ta store を実行しないとＴＡの電源を切ると
保存されません。

--device、K58TA_COMn、ports.conf ではポートサーバーのポートも指定できます。
rfc2217://ホスト:ポート（RFC 2217。回線速度をネットワーク経由で設定し、速度を
順に試します）、tcp://ホスト:ポート（生のバイト。サーバー側の回線速度をＴＡの速度、
通常は 230400 bit/s に合わせてください）。ホストは名前、IPv4 アドレス、または
角かっこで囲んだ IPv6 アドレス（rfc2217://[::1]:7000）です。

restore は送信の前にＴＡの設定値をバックアップフォルダ
$XDG_STATE_HOME/k58ta/backups（~/.local/state/k58ta/backups）に保存します。
k58ta-setup も初期値に戻す前、バージョンアップの前、復元の前に同じフォルダに
保存します。ファイルには取得元のＴＡが記録され、ＴＡごとに新しい 20 件を残します。
そのファイルを restore すると元に戻ります。

終了コード:
  0  正常終了（diff: 違いなし）
  1  diff: ＴＡとファイルに違いあり
  2  使い方の誤り
  3  ポートを開けない、またはＴＡが応答しない
  4  ＴＡがバージョンアップ未完状態
  5  コマンドの失敗（ＴＡが拒否した、応答しない、ＴＡの応答の形ではない、
     または回線が切れた）
  6  ファイル（自動バックアップを含む）を読み書きできない、またはバックアップの
     内容が不正（何も送信していない）
  7  reset、--clear または update の確認に「いいえ」と答えた（何も送信していない）
)"};

// One row for each Msg except Usage, English first, then Japanese. Rows are found by id, so their
// order need not follow the enum. A placeholder's number names the argument, not its place in the
// sentence: BackupWritten with "a", "120", "b" gives "a: 120 settings of b" in English, while the
// Japanese puts {2} before {1}. Renumbering one language therefore means renumbering the other and
// every caller. The header rows hold the same number of "|" in both languages, and leading blanks
// or punctuation, as in Yen and ResetBackupIs, belong to the text.
constexpr std::pair<Msg, Bilingual> kTexts[] = {
    {Msg::SeeHelp, {"k58ta --help shows how to use it", "使い方は k58ta --help で表示します"}},
    {Msg::UnknownArgument, {"unknown argument: {0}", "不明な引数です: {0}"}},
    {Msg::MissingValue, {"{0} needs a value", "{0} には値が必要です"}},
    {Msg::BadValue, {"bad value for {0}: {1}", "{0} の値が正しくありません: {1}"}},
    {Msg::NoCommand, {"no command given", "コマンドが指定されていません"}},
    {Msg::BadSpeed,
     {"bad value for --speed: {0}; the adapter's speeds are {1}",
      "--speed の値が正しくありません: {0}（ＴＡの速度は {1}）"}},
    {Msg::YesWithoutClear,
     {"{0} --yes: --yes goes with --clear ({0} --clear --yes); without it nothing is asked",
      "{0} --yes: --yes は --clear と共に指定します（{0} --clear --yes）。--clear が"
      "なければ確認はありません"}},
    {Msg::BadAddress,
     {"{0} is no network address: {1}; write rfc2217://HOST:PORT or tcp://HOST:PORT",
      "{0} はネットワークアドレスとして正しくありません（{1}）。rfc2217://ホスト:ポート または "
      "tcp://ホスト:ポート の形で指定してください"}},
    {Msg::LineFailed,
     {"the line to the adapter on {0} failed: the cable was pulled or the connection closed",
      "{0} のＴＡとの回線が切れました（ケーブルが抜けたか、接続が閉じられました）"}},
    {Msg::PortAndDevice,
     {"--port and --device cannot be used together", "--port と --device は同時に指定できません"}},
    {Msg::PortName, {"COM{0} ({1})", "COM{0}（{1}）"}},
    {Msg::CannotOpen, {"cannot open {0} as a serial line", "{0} をシリアル回線として開けません"}},
    {Msg::NoAdapter,
     {"no adapter answers on {0} at any speed", "{0} ではどの速度でもＴＡが応答しません"}},
    {Msg::NoAdapterAtSpeed,
     {"no adapter answers on {0} at {1} bit/s, the only speed --speed lets it try",
      "{0} では {1} bit/s でＴＡが応答しません（--speed で指定した速度だけを試しました）"}},
    {Msg::NoAdapterAtServerSpeed,
     {"no adapter answers on {0}: over tcp:// the line speed is the port server's own, and it "
      "must be the adapter's (230400 bit/s unless changed), 8N1, RTS/CTS",
      "{0} ではＴＡが応答しません。tcp:// ではポートサーバー側の回線速度をＴＡの速度（通常は "
      "230400 bit/s）、8N1、RTS/CTS に合わせてください"}},
    {Msg::Chatter,
     {"something on {0} sends without pause: it is not the adapter",
      "{0} では何かが休みなく送信を続けています。ＴＡではありません"}},
    {Msg::SpeedRefused,
     {"the port server of {0} refused the line speed; no line was sent",
      "{0} のポートサーバーが回線速度の設定を拒否しました。何も送信していません"}},
    {Msg::NoSpeed,
     {"{0} takes none of the line speeds from 9600 to 230400 bit/s; no line was sent",
      "{0} はどの回線速度（9600～230400 bit/s）にも設定できません。何も送信していません"}},
    {Msg::SpeedsRefused,
     {"no adapter answers on {0} at the speeds it can run at; {0} cannot run at {1} bit/s; the "
      "adapter may be set to {2}",
      "{0} では設定できる速度でＴＡが応答しません。{0} は {1} bit/s に設定できません。ＴＡが"
      "その速度に設定されている可能性があります"}},
    {Msg::CannotRunAt,
     {"{0} cannot run at {1} bit/s; no line was sent",
      "{0} は {1} bit/s に設定できません。何も送信していません"}},
    {Msg::ServerRefusedSpeeds,
     {"no adapter answers on {0} at the speeds its port server takes; the server refused {1} "
      "bit/s; the adapter may be set to {2}",
      "{0} ではポートサーバーが受け付ける速度でＴＡが応答しません。サーバーは {1} bit/s を"
      "拒否しました。ＴＡがその速度に設定されている可能性があります"}},
    {Msg::Held,
     {"the adapter on {0} takes nothing: the handshake holds every byte (CTS stays low); is the "
      "adapter switched on, and does the cable carry the handshake lines (RTS/CTS)?",
      "{0} のＴＡにデータを送り出せません（CTS がオフのままです）。ＴＡの電源と、ケーブルが"
      "ハンドシェーク信号線（RTS/CTS）を通すものか確認してください"}},
    {Msg::VanishedInSearch,
     {"{0} vanished while the adapter was looked for: the cable was pulled",
      "ＴＡを探している間に {0} がなくなりました（ケーブルが抜かれました）"}},
    {Msg::SearchingAtServerSpeed,
     {"looking for the adapter on {0} at the port server's speed",
      "{0} でＴＡを探しています（ポートサーバーの速度）"}},
    {Msg::UpdateOnly,
     {"the adapter's last firmware update did not finish; only a firmware update can run "
      "(k58ta update FILE)",
      "ＱＮＴミルトＫ－５８ＴＡがバージョンアップ未完状態のため、"
      "バージョンアップ以外の機能を実行することができません。"}},
    {Msg::ReadOutFailed,
     {"reading the settings failed after {0} queries: {1}",
      "設定値の読み出しが {0} 件目の後で失敗しました（{1}）"}},
    {Msg::ReadOutRefused,
     {"the adapter refused a query", "ＴＡが問い合わせを受け付けません（ATｺﾏﾝﾄﾞｴﾗｰ）"}},
    {Msg::ReadOutNoAnswer, {"the adapter did not answer", "ＴＡが応答しません"}},
    {Msg::ReadOutUnexpected,
     {"an answer is not framed as the adapter answers: noise on the line, or another program "
      "using it",
      "ＴＡの応答の形ではない応答がありました。回線の雑音か、他のプログラムが同じ回線を"
      "使っています"}},
    {Msg::CommandRefused, {"the adapter refused {0}", "ＴＡが {0} を受け付けません（ATｺﾏﾝﾄﾞｴﾗｰ）"}},
    {Msg::CommandNoAnswer, {"no answer to {0} from the adapter", "ＴＡが {0} に応答しません"}},
    {Msg::CommandUnexpected,
     {"the answer to {0} is not framed as the adapter answers: noise on the line, or another "
      "program using it",
      "{0} への応答がＴＡの応答の形ではありません。回線の雑音か、他のプログラムが同じ回線を"
      "使っています"}},
    {Msg::CommandLostBefore,
     {"the line to the adapter on {1} was lost while sending {0}: the adapter may not have "
      "received it",
      "{0} の送信中に {1} のＴＡとの回線が切れました。ＴＡは受け取っていない可能性があります"}},
    {Msg::CommandLostAfter,
     {"the line to the adapter on {1} was lost after {0} went out, before its answer: the "
      "adapter may have taken it",
      "{0} の送信後、応答の前に {1} のＴＡとの回線が切れました。ＴＡは受け付けた可能性が"
      "あります"}},
    {Msg::CommandHeld,
     {"{0} did not reach the adapter on {1}: the handshake holds every byte (CTS went low); is "
      "the adapter still switched on?",
      "{1} のＴＡに {0} を送り出せませんでした（CTS がオフになりました）。ＴＡの電源を確認して"
      "ください"}},
    {Msg::CannotRead, {"cannot read {0}: {1}", "{0} を読めません: {1}"}},
    {Msg::CannotWrite, {"cannot write {0}: {1}", "{0} に書き込めません: {1}"}},
    {Msg::FileFault, {"{0}: {1}: {2}; nothing was sent", "{0}: {1}: {2}。何も送信していません"}},
    {Msg::Searching,
     {"looking for the adapter on {0} at {1} bit/s", "{0} の {1} bit/s でＴＡを探しています"}},
    {Msg::Reading, {"reading the settings: query {0} of {1}", "設定値を読み出し中: {0}/{1}"}},
    {Msg::Writing, {"writing: command {0} of {1}", "書き込み中: {0}/{1}"}},
    {Msg::ShowHeader, {"register|setting|value|as shown", "レジスタ|設定項目|値|表示"}},
    {Msg::NotInFirmware, {"—", "—"}},
    {Msg::BackupWritten, {"{0}: {1} settings of {2}", "{0}: {2} の設定値 {1} 件を保存しました"}},
    {Msg::BackupWarning,
     {"{1} is written as read, but a restore of it will refuse it: {0}",
      "{1} は読み出したとおりに保存しましたが、復元時に拒否されます: {0}"}},
    {Msg::RestoreFile, {"backup of {0}, {1}", "{0} のバックアップ（{1}）"}},
    {Msg::RestoreGroup, {"{0}: {1} commands", "{0}: コマンド {1} 件"}},
    {Msg::RestoreSkipped,
     {"  skipped, firmware {0} lacks it: {1}", "  ファームウェア {0} にないため送信しない: {1}"}},
    {Msg::RestoreNotReached, {"{0}: not written", "{0}: 書き込んでいません"}},
    {Msg::RestoreFailedAt,
     {"{0}: {1} of its commands accepted, then {2}; the rest is not written",
      "{0}: コマンド {1} 件の後、{2}。残りは書き込んでいません"}},
    {Msg::RestoreDone, {"{0} commands sent", "コマンド {0} 件を送信しました"}},
    {Msg::RestoreDryRun,
     {"{0} command lines printed, nothing sent",
      "コマンド行 {0} 件を表示しました（送信していません）"}},
    {Msg::RestoreNoDialog,
     {"not written, no dialog writes them: {0}",
      "設定画面で書き込まない項目のため書き込んでいません: {0}"}},
    {Msg::RestoreStoreHint,
     {"\"k58ta store\" keeps the settings after power-off",
      "電源を切った後も設定値を保存するには k58ta store を実行してください"}},
    {Msg::AutoBackupWritten,
     {"the adapter's settings before the restore: {0}", "復元前のＴＡの設定値: {0}"}},
    {Msg::AutoBackupFailed,
     {"cannot keep the adapter's settings before the restore in {0}: {1}; nothing was sent "
      "(--no-backup restores without keeping them)",
      "復元前のＴＡの設定値を {0} に保存できません: {1}。何も送信していません"
      "（--no-backup で保存せずに復元します）"}},
    {Msg::AutoBackupWrittenReset,
     {"the adapter's settings before the factory reset: {0}", "初期値に戻す前のＴＡの設定値: {0}"}},
    {Msg::AutoBackupFailedReset,
     {"cannot keep the adapter's settings before the factory reset in {0}: {1}; nothing was "
      "sent",
      "初期値に戻す前のＴＡの設定値を {0} に保存できません: {1}。何も送信していません"}},
    {Msg::ApplyNothing,
     {"nothing to write: every dialog already holds the file's settings",
      "書き込む設定値はありません（すべての設定画面がファイルと同じです）"}},
    {Msg::ApplyLeftAlone,
     {"{0}: left alone, nothing in it differs", "{0}: 違いがないため書き込んでいません"}},
    {Msg::ApplyNotStored, {"{0}; nothing was stored", "{0}。不揮発性メモリには書き込んでいません"}},
    {Msg::ApplyStored,
     {"settings stored in the adapter's non-volatile memory (AT$S)",
      "設定値をＱＮＴミルトＫ－５８ＴＡの不揮発性メモリに書き込みました（AT$S）"}},
    {Msg::AskReset,
     {"Restore the adapter's factory settings? Its own are kept in the backups folder first.",
      "ＱＮＴミルトＫ－５８ＴＡの設定値を初期値に戻しますか？（現在の設定値はバックアップ"
      "フォルダに保存します）"}},
    {Msg::AskClearCharges,
     {"Clear the accumulated charges of TEL1, TEL2 and the data port?",
      "ＴＥＬ１、ＴＥＬ２、データポートの累積料金情報をクリアしますか？"}},
    {Msg::AskClearLog, {"Clear the communication log?", "通信記録をクリアしますか？"}},
    {Msg::AskUpdate,
     {"Update the adapter's firmware with {0} ({1} bytes)? Its settings are kept in the backups "
      "folder first.",
      "{0}（{1} バイト）でＱＮＴミルトＫ－５８ＴＡをバージョンアップしますか？（現在の設定値は"
      "バックアップフォルダに保存します）"}},
    {Msg::NeedsYes,
     {"{0} changes the adapter for good: give --yes when no one is at a terminal to confirm it",
      "{0} はＴＡの内容を元に戻せない形で変更します。端末で確認できない場合は --yes を"
      "指定してください"}},
    {Msg::NotConfirmed,
     {"not confirmed; nothing was sent", "確認されなかったため何も送信していません"}},
    {Msg::ResetLostAdapter,
     {"after the factory reset (AT&F) the adapter on {0} did not answer ATI3",
      "初期値に戻した（AT&F）後、{0} のＴＡが ATI3 に応答しません"}},
    {Msg::ResetBackupIs,
     {"; the settings before the reset are in {0}", "。初期値に戻す前の設定値は {0} にあります"}},
    {Msg::ResetDone,
     {"factory settings restored and read again ({0})",
      "設定値を初期値に戻し、読み出しました（{0}）"}},
    {Msg::ChargesCleared,
     {"accumulated charges cleared (TEL1, TEL2, data port)",
      "累積料金情報をクリアしました（ＴＥＬ１、ＴＥＬ２、データポート）"}},
    {Msg::LogCleared, {"communication log cleared", "通信記録をクリアしました"}},
    {Msg::ClearedBefore, {"before the clear ({0}):", "クリア前（{0}）:"}},
    {Msg::ClearedAfter, {"after the clear ({0}):", "クリア後（{0}）:"}},
    {Msg::ClearStopped, {"{0}; already cleared: {1}", "{0}。クリア済み: {1}"}},
    {Msg::ClearedNothing, {"nothing", "なし"}},
    {Msg::TheLog, {"the communication log", "通信記録"}},
    {Msg::BackupsHeader,
     {"date|firmware|taken before|adapter|file", "日時|ファームウェア|理由|ＴＡ|ファイル"}},
    {Msg::BackupsNone, {"no automatic backups in {0}", "{0} に自動バックアップはありません"}},
    {Msg::BackupsUnrecorded,
     {"* the file records no date: the time shown is its modification time",
      "* ファイルに日時の記録がないため、ファイルの更新日時を表示しています"}},
    {Msg::ReasonDefaults, {"restoring defaults", "初期値に戻す前"}},
    {Msg::ReasonUpdate, {"firmware update", "バージョンアップ前"}},
    {Msg::ReasonRestore, {"restore", "復元前"}},
    {Msg::DiffHeader, {"register|setting|adapter||file", "レジスタ|設定項目|ＴＡ||ファイル"}},
    {Msg::DiffSame, {"no difference", "違いはありません"}},
    {Msg::DiffCount, {"{0} differences", "違い {0} 件"}},
    {Msg::DiffNotInFile,
     {"{0} settings not in the file (they keep the adapter's values)",
      "ファイルにない設定項目 {0} 件（ＴＡの設定値のまま）"}},
    {Msg::DiffFirmwareLacks,
     {"{0} ({1}): the adapter's firmware lacks it",
      "{0}（{1}）: ＴＡのファームウェアにありません"}},
    {Msg::Stored,
     {"settings stored in the adapter's non-volatile memory",
      "設定値をＱＮＴミルトＫ－５８ＴＡの不揮発性メモリに書き込みました"}},
    {Msg::ChargesLast, {"last call", "直前の料金情報"}},
    {Msg::ChargesAccumulated, {"accumulated", "累積料金情報"}},
    {Msg::ChargesTotal, {"total", "合計"}},
    {Msg::Yen, {" yen", " 円"}},
    {Msg::Version, {"version", "バージョン"}},
    {Msg::ProductName, {"product name", "製品名称"}},
};

}  // namespace

// The first variable that is set and not empty decides alone, even when it names neither language.
// With LC_ALL empty, LC_MESSAGES=ja_JP.UTF-8 and LANG=en_US.UTF-8 the result is Japanese; with
// LC_ALL=C and LANG=ja_JP.UTF-8 it is English, since LANG is never reached.
Language LanguageFromEnvironment() {
  // The order is the precedence: LC_ALL overrides the category's own variable, and LANG is only
  // the fallback. Rearranging the names would make k58ta disagree with other programs under the
  // same locale.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // Null when the variable is not set, so the pointer is tested before it is read. It points
    // into the environment and is used only within this pass of the loop.
    const char* value = std::getenv(name);
    // An empty value counts as not set, and the loop goes on to the next name. Only the prefix is
    // compared, in lower case, so "ja", "ja_JP" and "ja_JP.UTF-8" all select Japanese, whatever
    // encoding they name; the texts themselves are not converted to it.
    if (value && *value)
      return std::string_view(value).starts_with("ja") ? Language::Japanese : Language::English;
  }
  // Reached only when all three variables are unset or empty.
  return Language::English;
}

// Two paths: the usage is assembled from its parts, and every other message is looked up in kTexts
// and filled in by Say. The arguments are views, so what they refer to has to live until the call
// returns; temporaries written in the call itself do. The result is a string of its own.
std::string Text(Language language, Msg message, std::initializer_list<std::string_view> args) {
  // Usage has no row in kTexts, so it must be caught before the lookup, which would otherwise find
  // nothing and return an empty string. Arguments given with it are ignored.
  if (message == Msg::Usage) {
    // The head ends with a line break after its "commands:" line, so the first command's help
    // starts on a line of its own.
    std::string usage(Pick(language, kUsageHead));
    // The help comes from the same table that holds the commands, so a new row there shows up in
    // the usage without a change here, in table order. Nothing is put between the entries: each
    // help text has to bring its own line breaks.
    for (const CommandSpec& command : Commands()) usage += Pick(language, command.help);
    // Unlike +=, operator+ of std::string takes no string_view before C++26, hence the explicit
    // string.
    return usage + std::string(Pick(language, kUsageTail));
  }
  // A linear search is enough for a table this small, and it lets the rows stand in any order.
  // Should an id appear twice, the first row wins.
  for (const auto& [id, text] : kTexts) {
    // Say gets both languages of the row and chooses between them itself, so the arguments are the
    // same for either one.
    if (id == message) return Say(language, text, args);
  }
  // A Msg added to the enum without a row in kTexts still compiles and ends here, as an empty
  // text. Add the row together with the enum value.
  return {};
}

// Goes from the most specific cause to the least: a reason that explains the failure by itself,
// then speeds the line would not take, then plain silence. `refused` matters only for SpeedRefused
// and for the reasons the switch does not name. NoAdapterAtSpeed, the text for a search limited by
// --speed, is not chosen here.
std::string SearchFailureText(Language language, PortProblem why, const std::vector<int>& refused,
                              std::string_view where, bool network, bool fixedSpeed) {
  // The cases named here return at once, so a list of refused speeds cannot turn, say, a held
  // handshake into a message about speeds.
  switch (why) {
    case PortProblem::Chatter:
      return Text(language, Msg::Chatter, {where});
    // The port opened, but no byte could leave it, so the text asks about power and the handshake
    // lines instead of saying that no adapter answered.
    case PortProblem::Held:
      return Text(language, Msg::Held, {where});
    // The device was there when the search began and went away during it, which is why this is
    // worded differently from CannotOpen.
    case PortProblem::Missing:
      return Text(language, Msg::VanishedInSearch, {where});
    // No speed could be set, so nothing was sent. On a local line the length of `refused` tells
    // two cases apart: with --speed 230400 the list holds that one speed, fewer than
    // kSearchSpeeds, and CannotRunAt names it. A full list falls through to the line below.
    case PortProblem::SpeedRefused:
      // Fewer than all: the search was told which speeds to try.
      if (!network && refused.size() < std::size(kSearchSpeeds))
        return Text(language, Msg::CannotRunAt, {where, SpeedList(refused)});
      // NoSpeed claims that the device takes none of the speeds from 9600 to 230400, which holds
      // only when all of them were tried; the size check above keeps a shorter list away from it.
      // A network port gets SpeedRefused whatever the length of the list, since there it is the
      // port server that refused.
      return Text(language, network ? Msg::SpeedRefused : Msg::NoSpeed, {where});
    // Leaves the switch for the texts below. Because of this default, a value added to PortProblem
    // draws no compiler warning here and is reported as an adapter that does not answer.
    default:
      break;
  }
  // Some speeds were tried without an answer and others could not be set, so the adapter may be
  // running at one of the latter. This comes before the plain "no adapter answers" texts because
  // those would hide that part of the search never took place.
  if (!refused.empty()) {
    // The third argument completes the English sentence only: one refused speed gives "the adapter
    // may be set to it", two or more give "one of them". The Japanese rows have no {2}, so the
    // English words never appear in them. A translation that starts using {2} would need words of
    // its own here.
    return Text(language, network ? Msg::ServerRefusedSpeeds : Msg::SpeedsRefused,
                {where, SpeedList(refused), refused.size() == 1 ? "it" : "one of them"});
  }
  return Text(language, fixedSpeed ? Msg::NoAdapterAtServerSpeed : Msg::NoAdapter, {where});
}

// Names the adapter's own ports, not the COM ports of the computer; those are worded by
// Msg::PortName, which is unrelated to this function despite the name.
std::string PortName(Language language, int port) {
  // The index is the port number: 0 is the data port, 1 is TEL1 and 2 is TEL2. Reordering the
  // entries would put charges under the wrong name.
  static constexpr std::array<Bilingual, 3> kPorts = {
      {{"data port", "データポート"}, {"TEL1", "ＴＥＬ１ポート"}, {"TEL2", "ＴＥＬ２ポート"}}};
  // at() checks the range, so a port outside 0 to 2 throws std::out_of_range instead of reading
  // past the table. A negative number becomes a very large index and throws as well.
  return std::string(Pick(language, kPorts.at(port)));
}

}  // namespace k58::cli
