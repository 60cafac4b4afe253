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
  // The mapping's path is the name the port goes by, while the device keeps the kernel's node as
  // well. With a stable name the two differ, and DescribePort is expected to show both; without
  // one they are the same string.
  PortMapping m;
  m.number = number;
  m.path = stableName.empty() ? path : stableName;
  m.source = PortSource::Found;
  FoundDevice d;
  d.path = path;
  d.stableName = stableName;
  d.kind = stableName.empty() ? FoundDevice::Kind::Uart : FoundDevice::Kind::Usb;
  m.device = d;
  return m;
}

// The facts of a character device that exists and belongs to the group dialout. Being listed in
// the group and having it in the session are separate flags, because a user newly added to a group
// gets it only at the next login.
DeviceFacts Facts(unsigned permissions, bool listed, bool inSession) {
  DeviceFacts f;
  f.exists = true;
  // The file type shares the mode word with the permissions, so 0660 becomes 020660.
  f.mode = S_IFCHR | permissions;
  f.group = "dialout";
  f.groupListsUser = listed;
  f.sessionHasGroup = inSession;
  return f;
}

// The three NoPermission rows differ only in their facts. With mode 0660 and a user outside the
// group, the advice is to join it; once listed, a new login is enough; with 0600 the group has no
// rights, so joining would not help and the administrator is named.
TEST(FailureText, SaysWhyInAWordAndWhatToDo) {
  PortMapping none;
  none.number = 3;
  // It has a path but no found device, so the message can only name the path itself.
  PortMapping missing;
  missing.number = 2;
  missing.path = "/dev/serial/by-id/usb-cable-if00-port0";
  missing.source = PortSource::PortsConf;
  // The expected messages name /dev/ttyUSB0, the device's own node, and not the longer stable name
  // in the mapping's path.
  const PortMapping cable = Found(1, "/dev/ttyUSB0", "/dev/serial/by-id/usb-cable-if00-port0");
  const struct {
    PortProblem problem;
    PortMapping mapping;
    DeviceFacts facts;
    // The system's wording for this number is expected only in the Other row, which asks strerror
    // itself so that it matches on any C library.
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

// The tree matters for the mappings given by hand: /dev/ttyUSB0 is expected to count as present
// and /dev/ttyUSB9 as not found, though neither mapping carries a found device.
TEST(DescribePort, NamesTheDeviceOrWhereThePathCameFrom) {
  DeviceTree tree("pc");
  PortMapping env;
  env.number = 5;
  env.path = tree.Path("/dev/ttyUSB0");  // a device that is there, but not found as one
  env.source = PortSource::Environment;
  env.origin = "K58TA_COM5";
  PortMapping gone = env;
  gone.path = tree.Path("/dev/ttyUSB9");
  // The copy still carries the origin K58TA_COM5, yet the expected text mentions only ports.conf.
  PortMapping conf = gone;
  conf.source = PortSource::PortsConf;
  PortMapping none;
  none.number = 9;
  PortMapping byPath = Found(2, "/dev/ttyS0");
  // Only the mapping's path changes. The device still has no stable name, so the device column
  // falls back to /dev/ttyS0 and the detail shows both paths.
  byPath.path = "/dev/serial/by-path/pnp-0000:00-serial";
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
    EXPECT_EQ(row.name, c.row.name);
    EXPECT_EQ(row.description, c.row.description);
    EXPECT_EQ(row.device, c.row.device);
    EXPECT_EQ(row.detail, c.row.detail);
  }
}

}  // namespace
}  // namespace k58
