// The port selection's words, without a window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "startup/PortOverview.h"
#include "support/DeviceTree.h"

namespace k58 {
namespace {

// A cable when it has a stable name, else a UART; neither says more of itself.
PortMapping Found(int number, const std::string& path, const std::string& stableName = {}) {
  PortMapping m;
  m.number = number;
  // The path to open is the stable name where there is one. The device below keeps its own path as
  // well, which is why the texts can say /dev/ttyUSB0 for a port opened through its by-id link.
  m.path = stableName.empty() ? path : stableName;
  m.source = PortSource::Found;
  FoundDevice d;
  d.path = path;
  d.stableName = stableName;
  d.kind = stableName.empty() ? FoundDevice::Kind::Uart : FoundDevice::Kind::Usb;
  m.device = d;
  return m;
}

// A character device of group dialout that exists. The two flags differ on purpose: listed says
// that the group names the user, inSession that the running login already has the group. Someone
// who has just joined is listed but not in session until the next login.
DeviceFacts Facts(unsigned permissions, bool listed, bool inSession) {
  DeviceFacts f;
  f.exists = true;
  // The file type and the permission bits share one field, as in st_mode, so 0660 goes in together
  // with the character device type.
  f.mode = S_IFCHR | permissions;
  f.group = "dialout";
  f.groupListsUser = listed;
  f.sessionHasGroup = inSession;
  return f;
}

TEST(FailureText, SaysWhyInAWordAndWhatToDo) {
  // A number with neither path nor device, so the text can name only COM3.
  PortMapping none;
  none.number = 3;
  // A path from ports.conf without a found device: the text has to show the configured path
  // itself.
  PortMapping missing;
  missing.number = 2;
  missing.path = "/dev/serial/by-id/usb-cable-if00-port0";
  missing.source = PortSource::PortsConf;
  const PortMapping cable = Found(1, "/dev/ttyUSB0", "/dev/serial/by-id/usb-cable-if00-port0");
  // The NoPermission rows share problem and error and differ only in the facts, which choose the
  // advice. With 0660 and a user not listed it is usermod; listed but not in session, it is a new
  // login; with 0600 the group has no access, so joining it would gain nothing and the
  // administrator is named.
  const struct {
    PortProblem problem;
    PortMapping mapping;
    DeviceFacts facts;
    int error;
    std::string text;
  } cases[] = {
      {PortProblem::None, cable, {}, 0, ""},
      {PortProblem::NoDevice,
       none,
       {},
       0,
       "COM3 には機器がありません。\nUSB シリアルケーブルをつなぐと、下の一覧に現れます。"},
      {PortProblem::Missing,
       missing,
       {},
       ENOENT,
       "COM2 の機器 /dev/serial/by-id/usb-cable-if00-port0 が見つかりません。\n"
       "ケーブルの接続を確認してください。"},
      {PortProblem::NoPermission, cable, Facts(0660, false, false), EACCES,
       "COM1（/dev/ttyUSB0）を使う権限がありません。\nsudo usermod -aG dialout $USER "
       "を実行し、ログインし直してください。"},
      {PortProblem::NoPermission, cable, Facts(0660, true, false), EACCES,
       "COM1（/dev/ttyUSB0）を使う権限がありません。\nグループ dialout には参加済みです。"
       "ログインし直してください。"},
      {PortProblem::NoPermission, cable, Facts(0600, false, false), EACCES,
       "COM1（/dev/ttyUSB0）を使う権限がありません。\n管理者に使用許可を依頼してください。"},
      // The group may use it and this session has it, yet it was refused:
      // joining again would not help.
      {PortProblem::NoPermission, cable, Facts(0660, true, true), EACCES,
       "COM1（/dev/ttyUSB0）を使う権限がありません。\n管理者に使用許可を依頼してください。"},
      {PortProblem::Busy, cable, {}, EBUSY, "COM1（/dev/ttyUSB0）は他のプログラムが使用中です。"},
      {PortProblem::NotSerial,
       cable,
       {},
       0,
       "COM1（/dev/ttyUSB0）はシリアルポートではありません。"},
      {PortProblem::NoAnswer,
       cable,
       {},
       0,
       "COM1（/dev/ttyUSB0）ではどの速度でもＴＡが応答しません。\n"
       "ケーブルとＴＡの電源を確認してください。"},
      {PortProblem::ReadOutFailed,
       cable,
       {},
       0,
       "COM1（/dev/ttyUSB0）のＴＡから設定値を読み出せませんでした。"},
      {PortProblem::Other,
       cable,
       {},
       EIO,
       "COM1（/dev/ttyUSB0）を開けません（" + std::string(std::strerror(EIO)) + "）。"},
  };
  for (const auto& c : cases) {
    PortFailure failure;
    failure.problem = c.problem;
    failure.mapping = c.mapping;
    failure.facts = c.facts;
    failure.error = c.error;
    EXPECT_EQ(FailureText(failure), c.text);
  }
}

// What a port server did, in the port selection's words.
TEST(FailureText, SaysWhatThePortServerDid) {
  PortMapping rfc2217;
  rfc2217.number = 2;
  rfc2217.path = "rfc2217://127.0.0.1:7000";
  rfc2217.source = PortSource::PortsConf;
  // Same number and source, so only the scheme and port of the address can account for a different
  // text.
  PortMapping raw = rfc2217;
  raw.path = "tcp://127.0.0.1:7001";
  const PortMapping cable = Found(1, "/dev/ttyUSB0", "/dev/serial/by-id/usb-cable-if00-port0");
  const struct {
    PortProblem problem;
    PortMapping mapping;
    std::string remark;
    std::string text;
    // Last and with a default, so that only the rows about refused speeds have to give it.
    std::vector<int> refused = {};
  } cases[] = {
      {PortProblem::NoAnswer, cable, "",
       "COM1（/dev/ttyUSB0）ではＴＡが応答しません。\nこのポートは 230400 bit/s に設定できません。"
       "ＴＡがその速度に設定されている可能性があります。",
       {230400}},
      {PortProblem::NoAnswer, rfc2217, "",
       "COM2（rfc2217://127.0.0.1:7000）ではＴＡが応答しません。\nサーバーが 230400, 115200 bit/s "
       "に設定できません。ＴＡがその速度に設定されている可能性があります。",
       {230400, 115200}},
      {PortProblem::Held, cable, "",
       "COM1（/dev/ttyUSB0）からデータを送り出せません（CTS がオフのままです）。\nＴＡの電源と、"
       "ケーブルがハンドシェーク信号線（RTS/CTS）を通すものか確認してください。"},
      {PortProblem::Chatter, cable, "",
       "COM1（/dev/ttyUSB0）では何かが休みなく送信を続けています。ＴＡではありません。\n"
       "ＴＡをつないだポートを選択してください。"},
      {PortProblem::NoRfc2217, rfc2217, "",
       "COM2（rfc2217://127.0.0.1:7000）に接続しましたが、サーバーが RFC 2217 に対応していません。"
       "\n生のバイトを送るサーバーなら tcp://127.0.0.1:7000 で指定してください。"},
      {PortProblem::SpeedRefused, rfc2217, "",
       "COM2（rfc2217://127.0.0.1:7000）のサーバーが回線速度の設定を拒否しました（何も送信して"
       "いません）。\nサーバーの設定を確認してください。"},
      {PortProblem::SpeedRefused, cable, "",
       "COM1（/dev/ttyUSB0）はどの回線速度にも設定できません。"},
      {PortProblem::ClientBusy, raw, "Device open failure: No such file or directory",
       "COM2（tcp://127.0.0.1:7001）のサーバーが接続を切りました。\nサーバーの応答:「Device open "
       "failure: No such file or directory」"},
      {PortProblem::ClientBusy, raw, std::string(100, 'x'),
       "COM2（tcp://127.0.0.1:7001）のサーバーが接続を切りました。\nサーバーの応答:「" +
           std::string(60, 'x') + "...」"},
      {PortProblem::NoAnswer, raw, "",
       "COM2（tcp://127.0.0.1:7001）ではＴＡが応答しません。\nサーバー側の回線速度をＴＡの速度"
       "（通常は 230400 bit/s）に合わせてください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PortFailure failure;
    failure.problem = c.problem;
    failure.mapping = c.mapping;
    failure.remark = c.remark;
    failure.refusedSpeeds = c.refused;
    EXPECT_EQ(FailureText(failure), c.text);
  }
}

// k58ta in Japanese and the port selection say a port's fault in the same
// words: one table serves both.
TEST(FailureText, IsWhatK58taSaysInJapanese) {
  // The local device and the port server share some error numbers, such as EBUSY, so the kind of
  // path has to be looked at along with the error. The address without a port goes with EINVAL.
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {"/dev/ttyUSB0", EACCES},         {"/dev/ttyUSB0", EBUSY},
      {"/dev/ttyUSB0", EIO},            {"rfc2217://cabinet-3:7000", ENXIO},
      {"rfc2217://cabinet-3:7000", ECONNREFUSED}, {"rfc2217://cabinet-3:7000", ETIMEDOUT},
      {"rfc2217://cabinet-3:7000", EPROTONOSUPPORT}, {"rfc2217://cabinet-3:7000", EPROTO},
      {"rfc2217://cabinet-3:7000", EBUSY}, {"rfc2217://cabinet-3", EINVAL},
      {"rfc2217://cabinet-3:7000", EHOSTUNREACH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::strerror(c.error));
    PortMapping m;
    m.number = 1;
    m.path = c.path;
    // No device is filled in, so the port is named by its path, which the subject below relies on.
    m.source = PortSource::Found;
    // The facts and holders gathered here are handed on to ExplainOpenFailure, so both texts start
    // from the same findings.
    const PortFailure failure = DiagnoseOpenFailure(m, c.error);
    const std::string window = FailureText(failure);
    const std::string said =
        ExplainOpenFailure(m, c.error, failure.facts, failure.holders, {}, Language::Japanese);
    // After the port's name, the first line is the same.
    const std::string subject = "COM1（" + c.path + "）";
    // Must hold before the cut below, which skips exactly this many bytes and would otherwise
    // start in the middle of other text.
    ASSERT_TRUE(window.starts_with(subject)) << window;
    // The second argument is a length, hence the subtraction. A text of one line has no newline,
    // and npos less the subject's size is still longer than the rest, so substr then takes
    // everything that remains.
    const std::string sentence = window.substr(subject.size(), window.find('\n') - subject.size());
    const std::string first = said.substr(0, said.find('\n'));
    // Only the end is compared, because k58ta may name the port in its own way before the shared
    // sentence.
    EXPECT_TRUE(first.ends_with(sentence)) << first << "\n" << window;
    // An English article would betray a part that was left untranslated.
    EXPECT_EQ(said.find("the "), std::string::npos) << said;
  }
}

// What a refused user can do, as the port selection and k58ta in Japanese
// advise it, for every mode, group membership and session.
TEST(FailureText, AdvisesWhatK58taAdvisesToAUserTheDeviceRefused) {
  const PortMapping cable = Found(1, "/dev/ttyUSB0", "/dev/serial/by-id/usb-cable-if00-port0");
  // 0660 lets the group in, 0600 only the owner, and 0606 everyone except the group's members,
  // since the kernel applies the group bits alone to a member. With both flags this makes twelve
  // combinations.
  for (const unsigned permissions : {0660u, 0600u, 0606u}) {
    for (const bool listed : {false, true}) {
      for (const bool inSession : {false, true}) {
        // The trace shows the mode in decimal: 0660 appears as 432, 0600 as 384 and 0606 as 390.
        SCOPED_TRACE(std::to_string(permissions) + (listed ? " listed" : "") +
                     (inSession ? " in session" : ""));
        PortFailure failure;
        failure.problem = PortProblem::NoPermission;
        failure.mapping = cable;
        failure.facts = Facts(permissions, listed, inSession);
        failure.error = EACCES;
        const std::string window = FailureText(failure);
        const std::string said =
            ExplainOpenFailure(cable, EACCES, failure.facts, {}, {}, Language::Japanese);
        // Everything after the first line is the advice. Without a newline, npos + 1 wraps to 0
        // and the whole text would be looked for below.
        const std::string remedy = window.substr(window.find('\n') + 1);
        EXPECT_FALSE(remedy.empty()) << window;
        // k58ta indents the advice by two spaces. The newlines on both sides make the match cover
        // the complete line, so advice that merely contains the remedy does not pass.
        EXPECT_NE(said.find("\n  " + remedy + "\n"), std::string::npos) << said << "\n" << window;
      }
    }
  }
}

// The line above the list follows the list: a device that appeared on the
// failed number, or went from it, changes what it says; anything else, and a
// port server's port, keeps the reason the search found.
TEST(FailureTextNow, FollowsTheDevicesOfTheFailedNumber) {
  PortMapping none;
  none.number = 4;
  // Has the number of none, so it stands for a device plugged in on the port that had failed for
  // lack of one.
  PortMapping cable = Found(4, "/dev/ttyUSB0", "/dev/serial/by-id/usb-cable-if00-port0");
  PortMapping uart = Found(1, "/dev/ttyS0");
  // The opposite case: it has the number of uart but no device, as after the device went away.
  PortMapping gone;
  gone.number = 1;
  PortMapping server;
  server.number = 2;
  server.path = "rfc2217://127.0.0.1:7000";
  server.source = PortSource::PortsConf;
  // Leaves facts, error and remark at their defaults, as the problems used here need none of them.
  auto failed = [](PortProblem problem, const PortMapping& mapping) {
    PortFailure f;
    f.problem = problem;
    f.mapping = mapping;
    return f;
  };
  // The expected text of the unchanged rows is taken from FailureText itself, so these rows test
  // that the reason is kept and not how it is worded.
  const std::string noDevice = FailureText(failed(PortProblem::NoDevice, none));
  const std::string noAnswer = FailureText(failed(PortProblem::NoAnswer, uart));
  const std::string silent = FailureText(failed(PortProblem::HostSilent, server));
  // In each row, failure is what the search met and now is what the table holds at present. The
  // last row has no problem, so the text stays empty although a device is there.
  const struct {
    PortFailure failure;
    PortMapping now;
    std::string text;
  } cases[] = {
      {failed(PortProblem::NoDevice, none), cable,
       "COM4 に機器がつながりました（usb-cable-if00-port0）。\n「ＯＫ」を選択すると、"
       "このポートでＴＡを探します。"},
      {failed(PortProblem::NoDevice, none), none, noDevice},
      {failed(PortProblem::NoAnswer, uart), uart, noAnswer},
      {failed(PortProblem::NoAnswer, uart), gone,
       "COM1 には機器がありません。\nUSB シリアルケーブルをつなぐと、下の一覧に現れます。"},
      {failed(PortProblem::HostSilent, server), server, silent},
      {PortFailure{}, cable, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PortTable table;
    // A port's number is also its index, so the unused entries get their numbers too and look like
    // ports without a device.
    for (int n = 0; n < 10; ++n) table[static_cast<std::size_t>(n)].number = n;
    // Replaces the one entry the row is about: cable, for example, goes to index 4, where the
    // failure of COM4 finds it.
    table[static_cast<std::size_t>(c.now.number)] = c.now;
    EXPECT_EQ(FailureTextNow(c.failure, table), c.text);
  }
}

TEST(DescribePort, NamesTheDeviceOrWhereThePathCameFrom) {
  DeviceTree tree("pc");
  PortMapping env;
  env.number = 5;
  // Taken from the DeviceTree so that the path exists, which keeps the "not found" remark out of
  // this row; ttyUSB9 below gets it.
  env.path = tree.Path("/dev/ttyUSB0");  // a device that is there, but not found as one
  env.source = PortSource::Environment;
  env.origin = "K58TA_COM5";
  PortMapping gone = env;
  gone.path = tree.Path("/dev/ttyUSB9");
  // Still carries the origin K58TA_COM5 copied from env. The source decides the words, so the row
  // must speak of ports.conf and not of the variable.
  PortMapping conf = gone;
  conf.source = PortSource::PortsConf;
  PortMapping none;
  none.number = 9;
  PortMapping byPath = Found(2, "/dev/ttyS0");
  // Gives the port a link as its path while the device has no stable name. The short column then
  // shows the device, and the detail shows the link with the device after an arrow.
  byPath.path = "/dev/serial/by-path/pnp-0000:00-serial";
  // The row's fields are the name, the description, the short device name and the detail. The
  // detail has a second line only where the path to open differs from the device's own.
  const struct {
    PortMapping mapping;
    PortRow row;
  } cases[] = {
      {Found(1, "/dev/ttyUSB0", "/dev/serial/by-id/usb-cable-if00-port0"),
       {"COM1", "USB シリアル機器", "usb-cable-if00-port0",
        "/dev/serial/by-id/usb-cable-if00-port0\n→ /dev/ttyUSB0"}},
      {Found(3, "/dev/ttyS0"), {"COM3", "内蔵シリアルポート", "/dev/ttyS0", "/dev/ttyS0"}},
      {byPath,
       {"COM2", "内蔵シリアルポート", "/dev/ttyS0",
        "/dev/serial/by-path/pnp-0000:00-serial\n→ /dev/ttyS0"}},
      {env, {"COM5", "環境変数 K58TA_COM5 で指定", env.path, env.path}},
      {gone, {"COM5", "環境変数 K58TA_COM5 で指定（見つかりません）", gone.path, gone.path}},
      {conf, {"COM5", "ports.conf で指定（見つかりません）", conf.path, conf.path}},
      {none, {"COM9", "（機器なし）", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mapping.path);
    const PortRow row = DescribePort(c.mapping);
    // Compared field by field, so a failure shows which column is wrong.
    EXPECT_EQ(row.name, c.row.name);
    EXPECT_EQ(row.description, c.row.description);
    EXPECT_EQ(row.device, c.row.device);
    EXPECT_EQ(row.detail, c.row.detail);
  }
}

}  // namespace
}  // namespace k58
