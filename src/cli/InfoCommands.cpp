// k58ta info and ports: what the adapter tells of itself, read as the
// information window reads it, and the COM ports the program would use.
#include <optional>
#include <string_view>

#include "calls/ShiftJis.h"
#include "cli/CommandHost.h"
#include "cli/PortsReport.h"
#include "cli/SettingsReport.h"
#include "cli/UpdateRecords.h"
#include "image/AnswerValues.h"
#include "settings/SettingsWords.h"
#include "settings/TextTable.h"

namespace k58::cli {
namespace {

// The value in the answer to a query, as the read-out takes a whole value,
// decoded as the information window decodes it.
Outcome Query(CommandHost& host, const std::string& command, std::string& value) {
  Session& session = host.Line();
  std::string text;
  if (!session.link.QueryCommand(command, text)) return host.FailCommand(command);
  const std::optional<std::string> taken = answer::WholeValue(text, command + " = ");
  if (!taken) return host.Fail(NoValueIn(command));
  value = sjis::ToUtf8(*taken);
  return Outcome::Done();
}

}  // namespace

Outcome InfoCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  Session& session = host.Line();
  // An unfinished adapter is shown too, for an inventory to see it, with the
  // exit status that says only an update can run.
  const bool unfinished = session.AdapterMode == kUpdateIncomplete;
  std::string version;
  std::string product;
  if (Outcome asked = Query(host, "ATI3", version); !asked) return asked;
  // The loader of an unfinished adapter need not know its product name.
  std::string text;
  std::optional<std::string> named;
  if (unfinished) {
    if (session.link.QueryCommand("ATI4", text)) named = answer::WholeValue(text, "ATI4 = ");
    if (named) product = sjis::ToUtf8(*named);
  } else {
    if (Outcome asked = Query(host, "ATI4", product); !asked) return asked;
    named = product;
  }
  // An unfinished adapter's document says so itself.
  const Outcome ended =
      unfinished
          ? Outcome::Failed(Failure::UpdateIncomplete, host.Say(Msg::UpdateOnly)).InDocument()
          : Outcome::Done();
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
      document["error"] = ended.ErrorObject();
    }
    sys.out << DocumentText(document);
  } else {
    sys.out << Tabulated({{host.Say(Msg::Version), Printable(version)},
                          {host.Say(Msg::ProductName), Printable(product)}});
    if (unfinished) sys.out << LastUpdateText(host);
  }
  return ended;
}

Outcome PortsCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  std::vector<std::string> warnings;
  const PortTable table = MapComPorts(*sys.devicesPresent, &warnings, sys.language);
  for (const std::string& warning : warnings) sys.err << "k58ta: " << warning << "\n";
  sys.out << (options.json ? PortsJson(table) : PortsTable(table, sys.language));
  return Outcome::Done();
}

}  // namespace k58::cli
