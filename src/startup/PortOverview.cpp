/*
 * Turns port mappings and recorded failures into the Japanese text of the port selection, and
 * picks folders to watch. DescribePort makes one row from one mapping; FailureText words a failure
 * from its problem code and the data recorded with it. FailureTextNow builds on both: it compares
 * the failed port with a freshly read table and answers with the old text, a new one for a device
 * that has gone, or an invitation to search again. No state is kept between calls.
 */
#include "startup/PortOverview.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/NetAddress.h"
#include "platform/PortWords.h"

namespace k58 {

namespace {

std::string Number(const PortMapping& mapping) { return "COM" + std::to_string(mapping.number); }

// COMn and the device's shortest name: "COM1（/dev/ttyUSB0）".
std::string Subject(const PortMapping& mapping) {
  const std::string path = mapping.device ? mapping.device->path : mapping.path;
  return path.empty() ? Number(mapping) : Number(mapping) + "（" + path + "）";
}

// What kind of port server's port an address names.
std::string NetKind(const std::string& path) {
  std::string why;
  const std::optional<NetAddress> address = ParseNetAddress(path, why);
  if (!address) return "ネットワーク（アドレスが不正）";
  return address->kind == NetAddress::Kind::Rfc2217 ? "ネットワーク（RFC 2217）"
                                                    : "ネットワーク（TCP）";
}

// A raw network port: its server fixes the line speed.
bool RawNetwork(const std::string& path) {
  std::string why;
  const std::optional<NetAddress> address = ParseNetAddress(path, why);
  // An address that does not parse counts as not raw.
  return address && address->kind == NetAddress::Kind::RawTcp;
}

// A server's words, as short as two lines of the window allow.
std::string Shortened(const std::string& remark) {
  constexpr std::size_t kLongest = 60;
  return remark.size() <= kLongest ? remark : remark.substr(0, kLongest) + "...";
}

}  // namespace

std::string SpeedList(std::span<const int> speeds) {
  std::string text;
  for (int speed : speeds) text += (text.empty() ? "" : ", ") + std::to_string(speed);
  return text;
}

PortOverview OverviewOf(const SerialDevicesPresent& present) {
  // The reader holds present by reference, so present must outlive the overview and its copies;
  // the folder list is taken once, here.
  return {[&present] { return MapComPorts(present); }, present.WatchedDirectories()};
}

PortRow DescribePort(const PortMapping& mapping) {
  PortRow row;
  row.name = Number(mapping);
  if (mapping.device) {
    const FoundDevice& d = *mapping.device;
    row.description = Describe(d, Language::Japanese);
    // With no slash in the name, rfind gives npos and npos + 1 wraps to 0, so the whole name
    // stays. "/dev/serial/by-id/usb-A" becomes "usb-A".
    row.device = d.stableName.empty() ? d.path : d.stableName.substr(d.stableName.rfind('/') + 1);
    row.detail = d.stableName.empty() ? d.path : d.stableName + "\n→ " + d.path;
    // A mapping path that is neither of the two names is shown as the way to the device, in place
    // of the stable name.
    if (mapping.path != d.path && mapping.path != d.stableName)
      row.detail = mapping.path + "\n→ " + d.path;
    return row;
  }
  // No device was found from here on; with no path named either, device and detail stay empty.
  switch (mapping.source) {
    case PortSource::None:
    case PortSource::Found:
      row.description = "（機器なし）";
      return row;
    case PortSource::Environment:
      row.description = "環境変数 " + mapping.origin + " で指定";
      break;
    case PortSource::PortsConf:
      row.description = "ports.conf で指定";
      break;
  }
  if (LooksLikeNetAddress(mapping.path)) {
    // The origin goes in brackets behind the kind: a raw TCP address from ports.conf reads
    // "ネットワーク（TCP）（ports.conf で指定）".
    row.description = NetKind(mapping.path) + "（" + row.description + "）";
  } else if (AccessError(mapping) == ENOENT) {
    // Only ENOENT counts as not found; after another access error the row just says where the name
    // came from.
    row.description += "（見つかりません）";
  }
  row.device = mapping.path;
  row.detail = mapping.path;
  return row;
}

std::vector<std::string> NamedPathFolders(const PortTable& table) {
  std::vector<std::string> folders;
  for (const PortMapping& mapping : table) {
    if (mapping.source != PortSource::Environment && mapping.source != PortSource::PortsConf)
      continue;
    if (mapping.path.empty() || LooksLikeNetAddress(mapping.path)) continue;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(mapping.path, error).parent_path();
    // Climbs to the nearest existing folder: with no /dev/serial yet, "/dev/serial/by-id/usb-A"
    // gives "/dev". The root test ends the loop, since the root's parent is the root itself.
    while (!folder.empty() && !std::filesystem::is_directory(folder, error) &&
           folder != folder.root_path())
      folder = folder.parent_path();
    if (folder.empty()) continue;
    if (std::find(folders.begin(), folders.end(), folder.string()) == folders.end())
      folders.push_back(folder.string());
  }
  return folders;
}

std::string FailureText(const PortFailure& failure) {
  constexpr Language kJa = Language::Japanese;
  const PortMapping& m = failure.mapping;
  const std::string subject = Subject(m);
  switch (failure.problem) {
    case PortProblem::None:
      return {};
    case PortProblem::NoDevice:
      return Say(kJa, PortWord::NoDevice, {Number(m)});
    case PortProblem::Missing:
      return Say(kJa, PortWord::Missing, {Number(m), m.path});
    case PortProblem::NoPermission:
      return Say(kJa, PortWord::NoPermission, {subject}) + "\n" +
             SayPermissionRemedy(kJa, failure.facts);
    case PortProblem::Busy:
      if (!failure.holders.empty())
        return Say(kJa, PortWord::BusyHeldBy, {subject, HoldersText(failure.holders, kJa)});
      return Say(kJa, PortWord::Busy, {subject});
    case PortProblem::NotSerial:
      return Say(kJa, PortWord::NotSerial, {subject});
    case PortProblem::NoAnswer:
      // Refused speeds come before the other explanations: the adapter may be set to one at which
      // nothing was sent.
      if (!failure.refusedSpeeds.empty()) {
        return subject + "ではＴＡが応答しません。\n" +
               (LooksLikeNetAddress(m.path) ? "サーバーが " : "このポートは ") +
               SpeedList(failure.refusedSpeeds) +
               " bit/s に設定できません。ＴＡがその速度に設定されている可能性があります。";
      }
      // The search had only the server's own speed here, so the advice is to change it there.
      if (RawNetwork(m.path)) {
        return subject +
               "ではＴＡが応答しません。\nサーバー側の回線速度をＴＡの速度（通常は 230400 "
               "bit/s）に合わせてください。";
      }
      return subject +
             "ではどの速度でもＴＡが応答しません。\nケーブルとＴＡの電源を確認してください。";
    case PortProblem::Chatter:
      return subject +
             "では何かが休みなく送信を続けています。ＴＡではありません。\nＴＡをつないだポートを"
             "選択してください。";
    case PortProblem::Held:
      return subject +
             "からデータを送り出せません（CTS がオフのままです）。\nＴＡの電源と、ケーブルが"
             "ハンドシェーク信号線（RTS/CTS）を通すものか確認してください。";
    case PortProblem::SpeedRefused:
      if (LooksLikeNetAddress(m.path)) {
        return subject +
               "のサーバーが回線速度の設定を拒否しました（何も送信していません）。\nサーバーの設定"
               "を確認してください。";
      }
      return subject + "はどの回線速度にも設定できません。";
    case PortProblem::ReadOutFailed:
      return subject + "のＴＡから設定値を読み出せませんでした。";
    case PortProblem::BadAddress:
    case PortProblem::HostNotFound:
    case PortProblem::Refused:
    case PortProblem::HostSilent:
    case PortProblem::NoPortControl:
    case PortProblem::NoRfc2217:
    case PortProblem::ClientBusy:
      return SayNetProblem(kJa, failure.problem, failure.error, subject, m.path,
                           Shortened(failure.remark));
    case PortProblem::Other:
      break;
  }
  // Only Other leaves the switch by break; the recorded errno value supplies its text.
  return Say(kJa, PortWord::SystemError, {subject, std::strerror(failure.error)});
}

std::string FailureTextNow(const PortFailure& failure, const PortTable& now) {
  const int number = failure.mapping.number;
  // The table is indexed by the COM number itself, so the range is checked before the lookup.
  if (failure.problem == PortProblem::None || number < 1 || number > 9) return FailureText(failure);
  const PortMapping& mapping = now[static_cast<std::size_t>(number)];
  // A port server's port is known only by trying it.
  if (LooksLikeNetAddress(mapping.path) || LooksLikeNetAddress(failure.mapping.path))
    return FailureText(failure);
  // A named path counts as present unless it is missing: one that exists but may not be opened is
  // still there.
  const bool present =
      mapping.device.has_value() || (!mapping.path.empty() && AccessError(mapping) != ENOENT);
  const bool lacked =
      failure.problem == PortProblem::NoDevice || failure.problem == PortProblem::Missing;
  if (lacked && present) {
    return Number(mapping) + " に機器がつながりました（" + DescribePort(mapping).device +
           "）。\n「ＯＫ」を選択すると、このポートでＴＡを探します。";
  }
  // An old problem such as Busy no longer applies once the device is gone, so a fresh failure is
  // worded from the present mapping: NoDevice without a path, Missing with one.
  if (!lacked && !present) {
    PortFailure gone;
    gone.problem = mapping.path.empty() ? PortProblem::NoDevice : PortProblem::Missing;
    gone.mapping = mapping;
    return FailureText(gone);
  }
  return FailureText(failure);
}

}  // namespace k58
