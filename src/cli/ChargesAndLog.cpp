// k58ta charges and log: read as the charge and log windows read them, and
// with --clear cleared as their クリア clears them, read first so that what
// the clear erased is said.
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cli/CommandHost.h"
#include "cli/Readings.h"
#include "cli/SettingsReport.h"
#include "calls/CallLog.h"
#include "calls/ShiftJis.h"
#include "calls/WindowHistory.h"
#include "history/Months.h"
#include "settings/TextTable.h"

namespace k58::cli {

// Queries an adapter's call charges and log over its AT link, optionally clears them, files the
// readings in the adapter's history and prints them as JSON or text. RunCharges and RunLog fill a
// run record step by step and stop at the first failure, so whichever optionals are set tell the
// later code how far the run got. HistoryReadings turns that record into history entries, and
// KeepInHistory stores them before a command reports a failure. ChargesCommand and LogCommand are
// whole commands that may clear, while ShowGathered adds the same readings to another output and
// never clears.
std::optional<FailedCommand> RunCharges(AtLink& link, bool clear, const LocalClock& clock,
                                        ChargesRun& run) {
  const auto read = [&](std::optional<ChargesReading>& into) -> std::optional<FailedCommand> {
    // The date is taken before the queries, so it marks when the reading began.
    ChargesReading reading{IsoDate(clock()), {}};
    if (auto failed = QueryLastCallCharges(link, reading.texts.lastCall)) return failed;
    if (auto failed = QueryAccumulatedCharges(link, reading.texts.accumulated)) return failed;
    // Assigned once both queries have succeeded, so a set optional always holds a complete reading
    // and a failed one leaves it empty.
    into = std::move(reading);
    return std::nullopt;
  };
  if (clear) {
    if (auto failed = read(run.cleared)) return failed;
    // The clear works on a copy, so the reading in run.cleared stays as it was read, whatever the
    // clear does to its argument.
    ChargeTexts cleared = run.cleared->texts;
    // Ports are noted one at a time as the clear reports them. If it stops partway,
    // run.clearedPorts still names those already done.
    if (auto failed = ClearAccumulatedCharges(link, cleared,
                                              [&](int port) { run.clearedPorts.push_back(port); }))
      return failed;
  }
  // Reached without --clear, or after a clear that succeeded. An empty run.now therefore means
  // that some step failed.
  return read(run.now);
}

std::optional<FailedCommand> RunLog(AtLink& link, bool clear, const LocalClock& clock,
                                    LogRun& run) {
  // The same pattern as for the charges: the optional is set only when the query succeeded.
  const auto read = [&](std::optional<LogReading>& into) -> std::optional<FailedCommand> {
    LogReading reading{IsoDate(clock()), {}};
    if (auto failed = QueryLog(link, reading.raw)) return failed;
    into = std::move(reading);
    return std::nullopt;
  };
  if (clear) {
    if (auto failed = read(run.cleared)) return failed;
    if (auto failed = EraseLog(link)) return failed;
    // Set between the erase and the second read, so a failure with erased true means the log is
    // gone but could not be read again, and one with erased false means it was not reported
    // erased.
    run.erased = true;
  }
  return read(run.now);
}

// Gives no, one or two readings, the one from before the clear first. A run that failed early
// simply yields fewer.
std::vector<history::ChargeReading> HistoryReadings(const ChargesRun& run) {
  std::vector<history::ChargeReading> readings;
  if (run.cleared) {
    unsigned cleared = 0;
    // One bit per cleared port, at the position of its number: ports 0 and 2 give 1 | 4 = 5. A
    // clear that stopped partway marks just the ports it reached.
    for (int port : run.clearedPorts) cleared |= 1u << port;
    readings.push_back({run.cleared->date, run.cleared->texts.lastCall,
                        run.cleared->texts.accumulated, cleared});
  }
  // The mask is 0 because nothing is cleared after this reading.
  if (run.now) readings.push_back({run.now->date, run.now->texts.lastCall, run.now->texts.accumulated, 0});
  return readings;
}

std::vector<history::LogReading> HistoryReadings(const LogRun& run) {
  const auto reading = [](const LogReading& read, bool cleared) {
    // The history gets the records KeptRecords picks from the raw answer, whereas the output below
    // uses LogRecords on the same raw text.
    return history::LogReading{read.date, KeptRecords(read.raw), cleared};
  };
  std::vector<history::LogReading> readings;
  // Marked as cleared by run.erased, not by the mere presence of the earlier reading, since the
  // erase itself may have failed.
  if (run.cleared) readings.push_back(reading(*run.cleared, run.erased));
  if (run.now) readings.push_back(reading(*run.now, false));
  return readings;
}

namespace {

// What a run read goes into the adapter's history; what could not be kept
// is said on standard error and in the document, never instead of it.
history::Kept KeepInHistory(CommandHost& host, const std::vector<history::ChargeReading>& charges,
                            const std::vector<history::LogReading>& logs) {
  CliSystem& sys = host.System();
  // With nothing read the history is left alone, and the default result has an empty path.
  if (charges.empty() && logs.empty()) return {};
  const history::Keeper keeper(history::HistoryFolderBesideBackups(sys.backupFolder), sys.now,
                               sys.language);
  history::Kept kept = keeper.Keep(host.Adapter(), charges, logs);
  for (const std::string& note : kept.notes) host.Tell(note);
  return kept;
}

Json KeptObject(const history::Kept& kept) {
  // An empty path becomes null, so a script need not tell an empty string from a file name.
  return {{"file", kept.path.empty() ? Json() : Json(kept.path)},
          {"kept", kept.kept},
          {"notes", kept.notes}};
}

// Charges are whole yen. An answer that is not one (a fraction, a stray
// character, beyond 64 bits) is null rather than a number a script misreads.
using history::WholeYen;

Json YenJson(const std::optional<std::int64_t>& yen) { return yen ? Json(*yen) : Json(); }

// The sum of the accumulated charges, exact; null when one is not whole yen.
std::optional<std::int64_t> WholeTotal(const std::array<std::string, 3>& accumulated) {
  std::int64_t total = 0;
  for (const std::string& text : accumulated) {
    const std::optional<std::int64_t> yen = WholeYen(text);
    // The builtin returns true when the sum does not fit in 64 bits, so an overflow ends in null
    // just as an unreadable charge does. Charges of 120, 0 and 35 give 155, but if one of them is
    // 12.5 there is no total at all.
    if (!yen || __builtin_add_overflow(total, *yen, &total)) return std::nullopt;
  }
  return total;
}

Json ChargesObject(const ChargesReading& reading) {
  Json ports = Json::object();
  for (int port : kShownPorts) {
    // The name is Japanese whatever language the user runs in, so the document does not change
    // with it.
    ports[PortKey(port)] = {{"port", PortName(Language::Japanese, port)},
                            {"last", YenJson(WholeYen(reading.texts.lastCall[port]))},
                            {"accumulated", YenJson(WholeYen(reading.texts.accumulated[port]))}};
  }
  return {{"date", OffsetDate(reading.date)},
          {"ports", ports},
          {"total", YenJson(WholeTotal(reading.texts.accumulated))}};
}

std::string ChargesTable(CommandHost& host, const ChargeTexts& texts) {
  const std::string yen = host.Say(Msg::Yen);
  // The adapter's own text is shown, converted from Shift-JIS, rather than parsed by WholeYen. A
  // charge that is null in the document can still be read here.
  const auto shown = [&](const std::string& text) { return Printable(sjis::ToUtf8(text)) + yen; };
  std::vector<std::vector<std::string>> rows = {
      {"", host.Say(Msg::ChargesLast), host.Say(Msg::ChargesAccumulated)}};
  for (int port : kShownPorts)
    rows.push_back({PortName(host.System().language, port), shown(texts.lastCall[port]),
                    shown(texts.accumulated[port])});
  rows.push_back(
      {host.Say(Msg::ChargesTotal), "", FormatTotal(ChargeTotal(texts.accumulated)) + yen});
  return Tabulated(rows);
}

std::string PortList(CommandHost& host, const std::vector<int>& ports) {
  std::string list;
  // The separator goes before each name but the first, so none trails.
  for (int port : ports) list += (list.empty() ? "" : ", ") + PortName(host.System().language, port);
  return list.empty() ? host.Say(Msg::ClearedNothing) : list;
}

// A clear that stopped: why, and what the adapter had cleared by then.
std::string ClearStoppedText(CommandHost& host, const FailedCommand& failed,
                             const std::string& cleared) {
  return host.Say(Msg::ClearStopped, {host.FailedText(failed), cleared});
}

}  // namespace

Outcome ChargesCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  ChargesRun run;
  // The failure is held, not returned at once, because what was read before it must still be kept
  // and shown.
  const std::optional<FailedCommand> failed =
      RunCharges(host.Line().link, options.clear, sys.now, run);
  const history::Kept kept = KeepInHistory(host, HistoryReadings(run), {});
  // Nothing cleared nor read: the failure alone.
  if (failed && !run.cleared) return host.Fail(*failed);
  const Outcome ended =
      failed ? Outcome::Failed(host.KindOf(*failed),
                               ClearStoppedText(host, *failed, PortList(host, run.clearedPorts)))
                   .InDocument()
             : Outcome::Done();
  if (options.json) {
    Json document = {{"adapter", AdapterObject(host.Adapter())}, {"unit", "yen"}};
    // When the read after the clear is missing, the same keys are present with null values, so the
    // document keeps its shape.
    const Json now = run.now ? ChargesObject(*run.now)
                             : Json{{"date", Json()}, {"ports", Json()}, {"total", Json()}};
    // Merged into the top level: the current reading sits beside the adapter, and the one from
    // before the clear is nested under "cleared".
    document.update(now);
    document["history"] = KeptObject(kept);
    if (run.cleared) {
      document["cleared"] = ChargesObject(*run.cleared);
      Json ports = Json::array();
      for (int port : run.clearedPorts) ports.push_back(PortKey(port));
      document["clearedPorts"] = ports;
      document["error"] = ended.ErrorObject();
    }
    sys.out << DocumentText(document);
  } else {
    if (run.cleared) {
      sys.out << host.Say(Msg::ClearedBefore, {OffsetDate(run.cleared->date)}) << "\n"
              << ChargesTable(host, run.cleared->texts);
    }
    // Said only when the whole run succeeded. After a failure the cleared ports are named in the
    // failure text instead.
    if (run.cleared && !failed) sys.out << host.Say(Msg::ChargesCleared) << "\n";
    if (run.now) {
      if (run.cleared) sys.out << host.Say(Msg::ClearedAfter, {OffsetDate(run.now->date)}) << "\n";
      sys.out << ChargesTable(host, run.now->texts);
    }
  }
  return ended;
}

// With a document the results are added to it and nothing is printed here; with null they are
// written as text. A part that was not asked for leaves its optional empty and so gets no key and
// no table.
Outcome ShowGathered(CommandHost& host, Json* document) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  ChargesRun charges;
  LogRun log;
  std::optional<FailedCommand> failed;
  if (options.withCharges) failed = RunCharges(host.Line().link, false, sys.now, charges);
  // The log is not queried once the charges have failed, so a single failure is left to report.
  if (options.logRecords && !failed) failed = RunLog(host.Line().link, false, sys.now, log);
  // What was read before a query failed is kept all the same.
  const history::Kept kept = KeepInHistory(host, HistoryReadings(charges), HistoryReadings(log));
  if (failed) return host.Fail(*failed);
  Json months;
  std::string monthsTable;
  // Looked up before any output, so a failure here leaves the document untouched and prints no
  // partial text.
  if (options.withHistory) {
    if (Outcome found = MonthsOfAdapter(host, AdapterKey(host.Adapter()), months, monthsTable);
        !found)
      return found;
  }
  if (document) {
    if (charges.now) (*document)["charges"] = ChargesObject(*charges.now);
    if (log.now)
      (*document)["log"] = {{"date", OffsetDate(log.now->date)}, {"lines", LogRecords(log.now->raw)}};
    // Named "kept" here because "history" holds the months in this document; the charges and log
    // commands use "history" for this object.
    if (charges.now || log.now) (*document)["kept"] = KeptObject(kept);
    if (options.withHistory) (*document)["history"] = months;
    return Outcome::Done();
  }
  if (charges.now) sys.out << "\n" << ChargesTable(host, charges.now->texts);
  if (log.now) {
    sys.out << "\n";
    for (const std::string& record : LogRecords(log.now->raw)) sys.out << Printable(record) << "\n";
  }
  if (options.withHistory) sys.out << "\n" << monthsTable;
  return Outcome::Done();
}

Outcome LogCommand(CommandHost& host) {
  const CliOptions& options = host.Options();
  CliSystem& sys = host.System();
  LogRun run;
  const std::optional<FailedCommand> failed = RunLog(host.Line().link, options.clear, sys.now, run);
  const history::Kept kept = KeepInHistory(host, {}, HistoryReadings(run));
  if (failed && !run.cleared) return host.Fail(*failed);
  // Two failures reach this point: the erase failed and nothing was cleared, or the erase worked
  // and the read after it failed. run.erased tells them apart.
  const Outcome ended =
      failed ? Outcome::Failed(host.KindOf(*failed),
                               ClearStoppedText(host, *failed,
                                                run.erased ? host.Say(Msg::TheLog)
                                                           : host.Say(Msg::ClearedNothing)))
                   .InDocument()
             : Outcome::Done();
  const auto object = [](const LogReading& reading) {
    return Json{{"date", OffsetDate(reading.date)}, {"lines", LogRecords(reading.raw)}};
  };
  if (options.json) {
    Json document = {{"adapter", AdapterObject(host.Adapter())}};
    const Json now = run.now ? object(*run.now) : Json{{"date", Json()}, {"lines", Json()}};
    document.update(now);
    document["history"] = KeptObject(kept);
    if (run.cleared) {
      document["cleared"] = object(*run.cleared);
      // True together with an error means the log was erased and the read after that failed.
      document["erased"] = run.erased;
      document["error"] = ended.ErrorObject();
    }
    sys.out << DocumentText(document);
  } else {
    const auto print = [&](const LogReading& reading) {
      for (const std::string& record : LogRecords(reading.raw))
        sys.out << Printable(record) << "\n";
    };
    if (run.cleared) {
      sys.out << host.Say(Msg::ClearedBefore, {OffsetDate(run.cleared->date)}) << "\n";
      print(*run.cleared);
    }
    // Depends on the erase alone, so it is said even when the following read failed, unlike the
    // message for the charges.
    if (run.erased) sys.out << host.Say(Msg::LogCleared) << "\n";
    if (run.now) {
      // The headings before and after appear only when there are two readings to tell apart; a
      // plain read prints bare records.
      if (run.cleared) sys.out << host.Say(Msg::ClearedAfter, {OffsetDate(run.now->date)}) << "\n";
      print(*run.now);
    }
  }
  return ended;
}

}  // namespace k58::cli
