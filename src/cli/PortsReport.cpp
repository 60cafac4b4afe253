#include "cli/PortsReport.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/NetAddress.h"
#include "settings/TextTable.h"

namespace k58::cli {
namespace {

using Json = nlohmann::ordered_json;

struct Words {
  const char* heading[6];
  const char* none;
  const char* found;
  const char* lineBefore;  // "ports.conf line 3"
  const char* lineAfter;
  const char* yes;
  const char* noPermission;
  const char* missing;
  const char* otherwise;  // no, with the system's reason
  const char* notTried;   // a network address, not connected to for the list
  const char* badAddress;
  const char* rfc2217;
  const char* rawTcp;
  const char* malformed;  // a description for an address that is none
};

constexpr Words kEnglish = {{"port", "device", "may open", "from", "description", "stable name"},
                            "—",
                            "found",
                            "ports.conf line ",
                            "",
                            "yes",
                            "no: permission",
                            "no: missing",
                            "no: ",
                            "not tried (network)",
                            "no: malformed address",
                            "port server (RFC 2217)",
                            "port server (raw TCP)",
                            "malformed network address"};
constexpr Words kJapanese = {{"ポート", "デバイス", "使用可否", "指定元", "機器", "固定名"},
                             "—",
                             "検出",
                             "ports.conf ",
                             " 行目",
                             "可",
                             "不可（権限なし）",
                             "不可（見つかりません）",
                             "不可: ",
                             "未確認（ネットワーク）",
                             "不可（アドレスが不正）",
                             "ポートサーバー（RFC 2217）",
                             "ポートサーバー（TCP）",
                             "ネットワークアドレス（不正）"};

// "FILE line 3" as the line number alone.
std::string ConfLine(const std::string& origin) {
  const std::size_t at = origin.rfind(" line ");
  return at == std::string::npos ? origin : origin.substr(at + 6);
}

std::string From(const PortMapping& m, const Words& w) {
  switch (m.source) {
    case PortSource::Environment:
      return m.origin;
    case PortSource::PortsConf:
      return w.lineBefore + ConfLine(m.origin) + w.lineAfter;
    case PortSource::Found:
      return w.found;
    case PortSource::None:
      break;
  }
  return w.none;
}

// The kind of port server a well-formed address names; nothing for a local
// device or a malformed address.
std::optional<NetAddress::Kind> NetKind(const PortMapping& m) {
  std::string why;
  if (!LooksLikeNetAddress(m.path)) return std::nullopt;
  const std::optional<NetAddress> address = ParseNetAddress(m.path, why);
  if (!address) return std::nullopt;
  return address->kind;
}

// What the port is, empty when nothing is known.
std::string Description(const PortMapping& m, const Words& w, Wording wording) {
  if (m.device) return Describe(*m.device, wording);
  if (const auto kind = NetKind(m))
    return *kind == NetAddress::Kind::Rfc2217 ? w.rfc2217 : w.rawTcp;
  if (LooksLikeNetAddress(m.path)) return w.malformed;
  return {};
}

std::string MayOpen(const PortMapping& m, const Words& w) {
  if (m.path.empty()) return w.none;
  if (LooksLikeNetAddress(m.path)) return AccessError(m) == 0 ? w.notTried : w.badAddress;
  switch (const int error = AccessError(m)) {
    case 0:
      return w.yes;
    case EACCES:
    case EPERM:
      return w.noPermission;
    case ENOENT:
      return w.missing;
    default:
      return w.otherwise + std::string(std::strerror(error));
  }
}

const char* SourceName(PortSource source) {
  switch (source) {
    case PortSource::Environment:
      return "environment";
    case PortSource::PortsConf:
      return "ports.conf";
    case PortSource::Found:
      return "found";
    case PortSource::None:
      break;
  }
  return "none";
}

const char* ProblemName(int error) {
  switch (error) {
    case 0:
      return nullptr;
    case EACCES:
    case EPERM:
      return "permission";
    case ENOENT:
      return "missing";
    case ENODEV:
      return "no device";
    case EINVAL:
      return "malformed address";
    default:
      return "error";
  }
}

Json TextOrNull(const std::string& text) { return text.empty() ? Json() : Json(Printable(text)); }

std::string TextOr(const std::string& text, const char* none) {
  return text.empty() ? none : Printable(text);
}

}  // namespace

std::string PortsTable(const PortTable& table, Language language) {
  const Words& w = language == Language::Japanese ? kJapanese : kEnglish;
  const Wording wording = language == Language::Japanese ? Wording::Japanese : Wording::English;
  std::vector<std::vector<std::string>> rows = {{w.heading, w.heading + std::size(w.heading)}};
  for (int n = 1; n <= 9; ++n) {
    const PortMapping& m = table[static_cast<std::size_t>(n)];
    const std::string node = m.device ? m.device->path : m.path;
    const std::string stable = m.device ? m.device->stableName : std::string();
    rows.push_back({"COM" + std::to_string(n), node.empty() ? w.none : Printable(node),
                    MayOpen(m, w), From(m, w), TextOr(Description(m, w, wording), w.none),
                    stable.empty() ? w.none : Printable(stable)});
  }
  return Tabulated(rows);
}

std::string PortsJson(const PortTable& table) {
  Json ports = Json::array();
  for (int n = 1; n <= 9; ++n) {
    const PortMapping& m = table[static_cast<std::size_t>(n)];
    const int error = AccessError(m);
    const char* problem = ProblemName(error);
    const std::optional<NetAddress::Kind> kind = NetKind(m);
    // An address is not connected to for the list: whether it opens is not known.
    const Json mayOpen = kind && error == 0 ? Json() : Json(error == 0);
    ports.push_back(
        {{"port", "COM" + std::to_string(n)},
         {"device", TextOrNull(m.device ? m.device->path : m.path)},
         {"path", TextOrNull(m.path)},
         {"stableName", TextOrNull(m.device ? m.device->stableName : "")},
         {"description", TextOrNull(Description(m, kEnglish, Wording::English))},
         {"source", SourceName(m.source)},
         {"origin", TextOrNull(m.origin)},
         {"network", kind ? Json(*kind == NetAddress::Kind::Rfc2217 ? "rfc2217" : "tcp") : Json()},
         {"mayOpen", mayOpen},
         {"problem", problem ? Json(problem) : Json()}});
  }
  // A device path need not be UTF-8: replaced, not thrown at.
  return ports.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace k58::cli
