/*
 * Shows which device COM1 to COM9 stand for, as a table for people and as a JSON array for
 * scripts. Both walk the same port table and share the helpers that describe a port and tell a
 * network address from a local device. The error number from AccessError is put into words twice:
 * MayOpen gives a phrase in the user's language, ProblemName a fixed English word.
 */
#include "cli/PortsReport.h"

#include <cerrno>
#include <cstring>

#include "cli/Document.h"
#include "platform/NetAddress.h"
#include "settings/TextTable.h"

namespace k58::cli {
namespace {

constexpr Bilingual kHeadings[] = {{"port", "ポート"},       {"device", "デバイス"},
                                   {"may open", "使用可否"}, {"from", "指定元"},
                                   {"description", "機器"},  {"stable name", "固定名"}};
constexpr Bilingual kNone = {"—", "—"};
constexpr Bilingual kFound = {"found", "検出"};
constexpr Bilingual kConfLine = {"ports.conf line {0}", "ports.conf {0} 行目"};
constexpr Bilingual kYes = {"yes", "可"};
constexpr Bilingual kNoPermission = {"no: permission", "不可（権限なし）"};
constexpr Bilingual kMissing = {"no: missing", "不可（見つかりません）"};
constexpr Bilingual kOtherwise = {"no: {0}", "不可: {0}"};  // with the system's reason
// A network address is not connected to for the list.
constexpr Bilingual kNotTried = {"not tried (network)", "未確認（ネットワーク）"};
constexpr Bilingual kBadAddress = {"no: malformed address", "不可（アドレスが不正）"};
constexpr Bilingual kRfc2217 = {"port server (RFC 2217)", "ポートサーバー（RFC 2217）"};
constexpr Bilingual kRawTcp = {"port server (raw TCP)", "ポートサーバー（TCP）"};
// A description for an address that is none.
constexpr Bilingual kMalformed = {"malformed network address", "ネットワークアドレス（不正）"};

// "FILE line 3" as the line number alone.
std::string ConfLine(const std::string& origin) {
  const std::size_t at = origin.rfind(" line ");
  return at == std::string::npos ? origin : origin.substr(at + 6);
}

// There is no default case, so a compiler that checks switches over enums can point at a source
// added later.
std::string From(const PortMapping& m, Language language) {
  switch (m.source) {
    case PortSource::Environment:
      return m.origin;
    case PortSource::PortsConf:
      return Say(language, kConfLine, {ConfLine(m.origin)});
    case PortSource::Found:
      return Say(language, kFound);
    case PortSource::None:
      break;
  }
  return Say(language, kNone);
}

// The kind of port server a well-formed address names; nothing for a local
// device or a malformed address.
std::optional<NetAddress::Kind> NetKind(const PortMapping& m) {
  // The parser's reason is dropped: callers only learn that there is no kind.
  std::string why;
  if (!LooksLikeNetAddress(m.path)) return std::nullopt;
  const std::optional<NetAddress> address = ParseNetAddress(m.path, why);
  if (!address) return std::nullopt;
  return address->kind;
}

// What the port is, empty when nothing is known.
std::string Description(const PortMapping& m, Language language) {
  // The order matters. A device that was found describes itself; an address that parses names its
  // server; only what still looks like an address after that is malformed. With the last two tests
  // swapped, every address would be called malformed.
  if (m.device) return Describe(*m.device, language);
  if (const auto kind = NetKind(m))
    return Say(language, *kind == NetAddress::Kind::Rfc2217 ? kRfc2217 : kRawTcp);
  if (LooksLikeNetAddress(m.path)) return Say(language, kMalformed);
  return {};
}

std::string MayOpen(const PortMapping& m, Language language) {
  // Tested before the access check, so a port without a path shows a dash and no error.
  if (m.path.empty()) return Say(language, kNone);
  // For an address, no error only earns "not tried", not "yes", and any error is told as a
  // malformed address.
  if (LooksLikeNetAddress(m.path))
    return Say(language, AccessError(m) == 0 ? kNotTried : kBadAddress);
  switch (const int error = AccessError(m)) {
    case 0:
      return Say(language, kYes);
    case EACCES:
    case EPERM:
      return Say(language, kNoPermission);
    case ENOENT:
      return Say(language, kMissing);
    default:
      return Say(language, kOtherwise, {std::strerror(error)});
  }
}

// Fixed words for the JSON, kept apart from From, whose text changes with the language.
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

// The result is null when there is no error, so PortsJson tests it before making a value of it.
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

// Empty text becomes null, so a script need not treat "" as a special case.
Json TextOrNull(const std::string& text) { return text.empty() ? Json() : Json(Printable(text)); }

std::string TextOr(const std::string& text, Language language) {
  return text.empty() ? Say(language, kNone) : Printable(text);
}

}  // namespace

std::string PortsTable(const PortTable& table, Language language) {
  std::vector<std::string> headings;
  for (const Bilingual& heading : kHeadings) headings.push_back(Say(language, heading));
  std::vector<std::vector<std::string>> rows = {headings};
  for (int n = 1; n <= 9; ++n) {
    // The index is the COM number itself, so the table must reach index 9; entry 0 is not read
    // here.
    const PortMapping& m = table[static_cast<std::size_t>(n)];
    // A found device's own path is shown in place of the mapped one. The JSON gives both, as
    // "device" and "path".
    const std::string node = m.device ? m.device->path : m.path;
    const std::string stable = m.device ? m.device->stableName : std::string();
    rows.push_back({"COM" + std::to_string(n), TextOr(node, language), MayOpen(m, language),
                    From(m, language), TextOr(Description(m, language), language),
                    TextOr(stable, language)});
  }
  return Tabulated(rows);
}

std::string PortsJson(const PortTable& table) {
  Json ports = Json::array();
  for (int n = 1; n <= 9; ++n) {
    const PortMapping& m = table[static_cast<std::size_t>(n)];
    // One error number feeds two fields. A local device with error 0 gives mayOpen true and
    // problem null; with EACCES it gives false and "permission". A well-formed address with error
    // 0 gives null for both.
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
         {"description", TextOrNull(Description(m, Language::English))},
         {"source", SourceName(m.source)},
         {"origin", TextOrNull(m.origin)},
         {"network", kind ? Json(*kind == NetAddress::Kind::Rfc2217 ? "rfc2217" : "tcp") : Json()},
         {"mayOpen", mayOpen},
         {"problem", problem ? Json(problem) : Json()}});
  }
  // A device path need not be UTF-8: replaced, not thrown at.
  return DocumentText(ports);
}

}  // namespace k58::cli
