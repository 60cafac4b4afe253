// k58ta charges, log, info and ports: what the adapter tells of itself and
// of its calls, read as the information, charge and log windows read it, and
// the COM ports the program would use.
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cli/CommandHost.h"
#include "cli/PortsReport.h"
#include "cli/SettingsReport.h"
#include "cli/UpdateCommand.h"
#include "display/CallCharges.h"
#include "display/CallLog.h"
#include "display/ShiftJis.h"
#include "image/AnswerValues.h"
#include "settings/SettingsWords.h"
#include "settings/TextTable.h"

namespace k58::cli {
namespace {

using Json = nlohmann::ordered_json;

// Charges are whole yen. An answer that is not one (a fraction, a stray
// character, beyond 64 bits) is null rather than a number a script misreads.
std::optional<std::int64_t> WholeYen(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::int64_t yen = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), yen);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return yen;
}

Json YenJson(const std::optional<std::int64_t>& yen) { return yen ? Json(*yen) : Json(); }

// The sum of the accumulated charges, exact; null when one is not whole yen.
std::optional<std::int64_t> WholeTotal(const std::array<std::string, 3>& accumulated) {
  std::int64_t total = 0;
  for (const std::string& text : accumulated) {
    const std::optional<std::int64_t> yen = WholeYen(text);
    if (!yen || __builtin_add_overflow(total, *yen, &total)) return std::nullopt;
  }
  return total;
}

// The value in the answer to a query, as the read-out takes a whole value,
// decoded as the information window decodes it.
int Query(CommandHost& host, const std::string& command, std::string& value) {
  Session& session = host.Line();
  std::string text;
  if (!session.link.QueryCommand(command, text)) return host.FailCommand(command);
  const std::optional<std::string> taken = answer::WholeValue(text, command + " = ");
  if (!taken) return host.Fail(NoValueIn(command));
  value = sjis::ToUtf8(*taken);
  return kExitOk;
}

}  // namespace

// The charges as the adapter gives them and the total, as the charge
// window reads and shows them.
int ChargesCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  Session& session = host.Line();
  // Cleared as the windows clear them, then read back as they show them.
  if (options.clear) {
    if (const int code = ClearChargesCommand(host); code != kExitOk) return code;
  }
  ChargeTexts texts;
  if (auto failed = QueryLastCallCharges(session.link, texts.lastCall)) return host.Fail(*failed);
  if (auto failed = QueryAccumulatedCharges(session.link, texts.accumulated))
    return host.Fail(*failed);
  const double total = ChargeTotal(texts.accumulated);
  if (options.json) {
    Json ports = Json::object();
    for (int port : {1, 2, 0}) {
      ports[port == 0 ? "data" : "tel" + std::to_string(port)] = {
          {"port", PortName(Language::Japanese, port)},
          {"last", YenJson(WholeYen(texts.lastCall[port]))},
          {"accumulated", YenJson(WholeYen(texts.accumulated[port]))}};
    }
    sys.out << DocumentText(
        {{"unit", "yen"}, {"ports", ports}, {"total", YenJson(WholeTotal(texts.accumulated))}});
    return kExitOk;
  }
  const std::string yen = host.Say(Msg::Yen);
  const auto shown = [&](const std::string& text) { return Printable(sjis::ToUtf8(text)) + yen; };
  std::vector<std::vector<std::string>> rows = {
      {"", host.Say(Msg::ChargesLast), host.Say(Msg::ChargesAccumulated)}};
  for (int port : {1, 2, 0})
    rows.push_back({PortName(sys.language, port), shown(texts.lastCall[port]),
                    shown(texts.accumulated[port])});
  rows.push_back({host.Say(Msg::ChargesTotal), "", FormatTotal(total) + yen});
  sys.out << Tabulated(rows);
  return kExitOk;
}

// The log's records, decoded as the log window decodes them.
int LogCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  Session& session = host.Line();
  if (options.clear) {
    if (const int code = ClearLogCommand(host); code != kExitOk) return code;
  }
  std::string raw;
  if (auto failed = QueryLog(session.link, raw)) return host.Fail(*failed);
  const std::vector<std::string> records = LogRecords(raw);
  if (options.json) {
    sys.out << DocumentText({{"lines", records}});
    return kExitOk;
  }
  for (const std::string& record : records) sys.out << Printable(record) << "\n";
  return kExitOk;
}

int InfoCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  Session& session = host.Line();
  // An unfinished adapter is shown too, for an inventory to see it, with the
  // exit status that says only an update can run.
  const bool unfinished = session.AdapterMode == kUpdateIncomplete;
  std::string version;
  std::string product;
  if (const int code = Query(host, "ATI3", version); code != kExitOk) return code;
  // The loader of an unfinished adapter need not know its product name.
  std::string text;
  std::optional<std::string> named;
  if (unfinished) {
    if (session.link.QueryCommand("ATI4", text)) named = answer::WholeValue(text, "ATI4 = ");
    if (named) product = sjis::ToUtf8(*named);
  } else {
    if (const int code = Query(host, "ATI4", product); code != kExitOk) return code;
    named = product;
  }
  if (options.json) {
    const std::optional<float> firmware = answer::VersionFromIdentification(version);
    Json document = {{"version", version},
                     {"firmware", unfinished ? Json("0.00")
                                  : firmware ? Json(VersionText(*firmware))
                                             : Json()},
                     {"productName", named ? Json(product) : Json()},
                     {"unfinished", unfinished},
                     {"k58ta", kProgramVersion},
                     {"adapter", AdapterObject(host.Adapter())}};
    if (unfinished) {
      // What left it so, and what brings its settings back.
      const Json last = LastUpdateObject(host);
      for (const auto& [key, value] : last.items()) document[key] = value;
      document["error"] = ErrorObject(Failure::UpdateIncomplete, host.Say(Msg::UpdateOnly));
    }
    sys.out << DocumentText(document);
  } else {
    sys.out << Tabulated({{host.Say(Msg::Version), Printable(version)},
                          {host.Say(Msg::ProductName), Printable(product)}});
    if (unfinished) sys.out << LastUpdateText(host);
  }
  if (!unfinished) return kExitOk;
  // The document says it already.
  host.Tell(host.Say(Msg::UpdateOnly));
  return ExitStatus(Failure::UpdateIncomplete);
}

int PortsCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  std::vector<std::string> warnings;
  const PortTable table = MapComPorts(*sys.devicesPresent, &warnings);
  for (const std::string& warning : warnings) sys.err << "k58ta: " << warning << "\n";
  sys.out << (options.json ? PortsJson(table) : PortsTable(table, sys.language));
  return kExitOk;
}

}  // namespace k58::cli
