/*
 * Holds the wording of the port, ports.conf and network address messages as one table of English
 * and Japanese texts, and looks a text up by its PortWord. A caller passes the word and its
 * arguments in the order the places are numbered; the row is found here, and the Say for a
 * Bilingual picks the language and fills the places. Some texts are whole messages, while others
 * are fragments that a caller passes on as an argument to another row, so a change of wording or
 * punctuation can show up inside a second message.
 */
#include "platform/PortWords.h"

namespace k58 {
namespace {

// Each row carries its own key, so the table need not follow the order of the enum. Moving a row
// is harmless, but a text must stay with its word.
struct PortWordRow {
  PortWord word;
  Bilingual text;
};

using W = PortWord;

constexpr PortWordRow kRows[] = {
    {W::NoDevice,
     {"{0} has no device: no serial device is present for it (\"k58ta ports\" lists what is).\n"
      "  Plug in a USB-serial cable, or name a device for it in {1}, for example\n"
      "    {0}=/dev/serial/by-id/...",
      "{0} には機器がありません。\nUSB シリアルケーブルをつなぐと、下の一覧に現れます。"}},
    {W::Missing,
     {"{0}: the device does not exist. Is the cable plugged in?",
      "{0} の機器 {1} が見つかりません。\nケーブルの接続を確認してください。"}},
    {W::MissingNamed,
     {"{0}: the device does not exist. Is the cable plugged in?",
      "{0}が見つかりません。\nケーブルの接続を確認してください。"}},
    {W::MissingNoCable,
     {"No USB-serial device is connected (/dev/serial/by-id/ is empty).",
      "USB シリアル機器は接続されていません（/dev/serial/by-id/ は空です）。"}},
    {W::MissingCablesHeader,
     {"USB-serial devices connected now:", "現在接続されている USB シリアル機器:"}},
    {W::NoPermission, {"{0}: permission denied.", "{0}を使う権限がありません。"}},
    {W::JoinGroup,
     {"{0} ({1}) belongs to group \"{2}\", which you are not in. Join it with\n"
      "    sudo usermod -aG {2} $USER\n"
      "  and log out and back in.",
      "sudo usermod -aG {2} $USER を実行し、ログインし直してください。"}},
    {W::LogInAgain,
     {"You are in group \"{0}\", which may use {1} ({2}), but this session started before you "
      "joined it: log out and back in.",
      "グループ {0} には参加済みです。ログインし直してください。"}},
    {W::AskAdministrator,
     {"{0} ({1}, owner \"{2}\", group \"{3}\") does not let you read and write it; ask the "
      "administrator for access.",
      "管理者に使用許可を依頼してください。"}},
    {W::Busy,
     {"{0}: another program holds it (a terminal program or a modem manager, say).",
      "{0}は他のプログラムが使用中です。"}},
    {W::BusyHeldBy, {"{0}: {1} holds it.", "{0}は {1} が使用中です。"}},
    {W::Holder, {"{0} (process {1})", "{0}（プロセス {1}）"}},
    {W::HolderSeparator, {", ", "、"}},
    {W::NotSerial, {"{0}: not a serial port.", "{0}はシリアルポートではありません。"}},
    {W::CannotOpen, {"{0}: cannot be opened.", "{0}を開けません。"}},
    {W::SystemError, {"{0}: {1}.", "{0}を開けません（{1}）。"}},
    {W::BadAddress,
     {"{0}: not a network address: {6}.\n"
      "  Write rfc2217://HOST:PORT or tcp://HOST:PORT (an IPv6 address in brackets: [::1]).",
      "{0}はネットワークアドレスとして正しくありません（{6}）。\nrfc2217://ホスト:ポート または "
      "tcp://ホスト:ポート の形で指定してください。"}},
    {W::HostNotFound,
     {"{0}: the host \"{1}\" is not found.",
      "{0}のホストが見つかりません。\nホスト名を確認してください。"}},
    {W::Refused,
     {"{0}: connection refused: nothing serves port {2} on {1}.\n"
      "  Is the port server running, and is {2} the port in its configuration?",
      "{0}への接続が拒否されました。\nポートサーバーの起動とポート番号を確認してください。"}},
    {W::HostSilent,
     {"{0}: no answer from the host.",
      "{0}のホストから応答がありません。\nネットワークとホストを確認してください。"}},
    {W::HostUnreachable,
     {"{0}: the host cannot be reached ({4}).",
      "{0}のホストに到達できません（{4}）。\nネットワークとホストを確認してください。"}},
    {W::NoPortControl,
     {"{0}: the server refused port control (RFC 2217).\n"
      "  Turn RFC 2217 on for this port in the server, or name it {3} if the server sends raw "
      "bytes at the adapter's speed.",
      "{0}のサーバーがポート制御（RFC 2217）を拒否しました。\nサーバーの設定を確認してください。"}},
    {W::NoRfc2217,
     {"{0}: it connected, but the server does not speak RFC 2217 (it agreed on no port "
      "control).\n  If the server sends raw bytes at the adapter's speed, name it {3}.",
      "{0}に接続しましたが、サーバーが RFC 2217 に対応していません。\n生のバイトを送るサーバー"
      "なら {3} で指定してください。"}},
    {W::ServerClosed,
     {"{0}: the server closed the connection at once: another client is using the port, or the "
      "server cannot open its serial device.",
      "{0}のサーバーが接続を切りました。\n他のクライアントが使用中か、サーバー側のポートが開け"
      "ません。"}},
    {W::ServerClosedSaying,
     {"{0}: the server closed the connection at once, saying \"{5}\".",
      "{0}のサーバーが接続を切りました。\nサーバーの応答:「{5}」"}},
    {W::ComIs, {"{0} is {1}", "{0}（{1}）"}},
    {W::WhichIs, {"{0}, which is {1}", "{0}、実体は {1}"}},
    {W::NamedIn, {"{0} (named in {1})", "{0}（{1} で指定）"}},
    {W::Found, {"{0} (found)", "{0}（検出）"}},
    {W::ConfUnreadable, {"{0}: cannot be read: {1}", "{0} を読めません: {1}"}},
    {W::ConfIgnored, {"{0} line {1}: ignored: {2}", "{0} {1} 行目を無視しました: {2}"}},
    {W::ConfReplaced,
     {"{0} line {1}: {2} was named on line {3} already; line {1} names it instead",
      "{0} {1} 行目: {2} は {3} 行目でも指定されています。{1} 行目の指定を使います"}},
    {W::ConfNoEquals,
     {"expected COMn=/path/to/device or COMn=rfc2217://HOST:PORT",
      "COMn=/デバイスのパス または COMn=rfc2217://ホスト:ポート の形ではありません"}},
    {W::ConfOnlyComOneToNine,
     {"only COM1 to COM9 can be named", "指定できるのは COM1 から COM9 までです"}},
    {W::ConfNoAddress,
     {"{0} is no network address: {1}", "{0} はネットワークアドレスとして正しくありません: {1}"}},
    {W::ConfRelativePath,
     {"the device must be an absolute path such as /dev/ttyUSB0",
      "デバイスは /dev/ttyUSB0 のような絶対パスで指定してください"}},
    {W::AddressForm,
     {"expected rfc2217://HOST:PORT or tcp://HOST:PORT",
      "rfc2217://ホスト:ポート または tcp://ホスト:ポート の形ではありません"}},
    {W::AddressScheme,
     {"only rfc2217:// and tcp:// addresses are known",
      "使えるのは rfc2217:// と tcp:// のアドレスだけです"}},
    {W::AddressNoBracket,
     {"the IPv6 address has no closing ']'", "IPv6 アドレスを閉じる ']' がありません"}},
    {W::AddressNotIpv6,
     {"\"{0}\" is not an IPv6 address", "\"{0}\" は IPv6 アドレスではありません"}},
    {W::AddressNoPort, {"expected :PORT after the host", "ホストの後に :ポート がありません"}},
    {W::AddressNoHost, {"the host is missing", "ホストがありません"}},
    {W::AddressIpv6Brackets,
     {"an IPv6 address goes in brackets: [{0}]",
      "IPv6 アドレスは [{0}] のように角かっこで囲みます"}},
    {W::AddressNotHostName, {"\"{0}\" is not a host name", "\"{0}\" はホスト名ではありません"}},
    {W::AddressNotIpv4,
     {"\"{0}\" is not an IPv4 address", "\"{0}\" は IPv4 アドレスではありません"}},
    {W::AddressPortRange,
     {"the port must be a number from 1 to 65535",
      "ポートは 1 から 65535 までの数で指定してください"}},
};

}  // namespace

// The arguments are views, so the strings behind them need to live only until the call returns;
// temporaries built in the call, such as the result of std::to_string, do. The result is a string
// of its own.
std::string Say(Language language, PortWord word, std::initializer_list<std::string_view> args) {
  // A plain search from the top is enough for a few dozen rows that are read only when there is
  // something to tell. If a word had two rows, the first would win and the second would never
  // show.
  for (const PortWordRow& row : kRows) {
    // This is not recursion: row.text is a Bilingual, so the call goes to the overload that takes
    // the text itself instead of a PortWord.
    if (row.word == word) return Say(language, row.text, args);
  }
  // Reached only by a word without a row. The compiler does not check that each PortWord has one,
  // so a new word added to the enum alone gives an empty message instead of an error.
  return {};
}

}  // namespace k58
