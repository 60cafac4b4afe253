// k58ta history: the charges and the log kept on this machine, read from the
// adapters' histories without the adapter.
#include <filesystem>

#include "cli/CommandHost.h"
#include "cli/Readings.h"
#include "cli/SettingsReport.h"
#include "history/HistoryCsv.h"
#include "history/HistoryFiles.h"
#include "history/Months.h"
#include "settings/TextTable.h"

namespace k58::cli {
namespace {

// What a history holds, read whole.
struct Kept {
  std::string adapter;  // its key
  std::string description;
  std::string path;
  // Read fills the months or the records, depending on its log flag, never both. The functions
  // that write a Kept must be given the same flag, or they show an empty list.
  std::vector<history::MonthCharges> months;
  std::vector<history::LogRecord> records;
};

// A key as AdapterKey makes them: nothing that could lead out of the folder.
bool IsAdapterKey(const std::string& key) {
  if (key.empty() || key.size() > kAdapterKeyLength) return false;
  for (char c : key) {
    // The ranges are spelled out so that the locale has no say. Slashes, backslashes and colons
    // fall outside them, which keeps a key from naming another folder or drive.
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '.';
    if (!fits) return false;
  }
  // Single dots inside a key are fine: "a.b" passes, while ".a" and "a..b" do not. front() needs a
  // key that is not empty, which the first test ensures.
  return key.find("..") == std::string::npos && key.front() != '.';
}

std::string KeyList(const std::vector<std::string>& keys) {
  std::string list;
  // The separator goes before every key but the first, so "a" and "b" give "a, b". No keys give an
  // empty string, for which Chosen prints "-" instead.
  for (const std::string& key : keys) list += (list.empty() ? "" : ", ") + key;
  return list;
}

// The keys the options name; a failure when they name none.
Outcome Chosen(CommandHost& host, const std::string& folder, std::vector<std::string>& chosen) {
  const CliOptions& options = host.Options();
  const Language language = host.System().language;
  const std::vector<std::string> keys = history::KeptAdapters(folder);
  // With --all an empty folder is no failure: the list is simply empty, and --adapter and --device
  // are not looked at.
  if (options.all) {
    chosen = keys;
    return Outcome::Done();
  }
  // --adapter wins over --device, which supplies a key only when no --adapter was given.
  std::string key = options.adapter;
  if (key.empty() && !options.device.empty())
    key = AdapterKey(AdapterAsOpened(0, options.device, *host.System().devicesPresent));
  if (!key.empty()) {
    // The key becomes part of a path in Read, so its form is checked first. A malformed key is a
    // usage error, exit status 2; a well-formed one without a history is a file error, exit status
    // 6.
    if (!IsAdapterKey(key))
      return Outcome::Failed(Failure::Usage, Text(language, Msg::BadValue, {"--adapter", key}));
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      return Outcome::Failed(Failure::File,
                             Say(language,
                                 {"no history of the adapter {0} in {1} (kept: {2})",
                                  "{1} にＴＡ {0} の履歴はありません（記録のあるＴＡ: {2}）"},
                                 {key, folder, keys.empty() ? "-" : KeyList(keys)}));
    }
    chosen = {key};
    return Outcome::Done();
  }
  // Without a key, a single history is chosen by itself and two or more are refused as ambiguous.
  // None at all passes too and leaves chosen empty, which HistoryCommand reports in its own words.
  if (keys.size() > 1) {
    return Outcome::Failed(
        Failure::Usage,
        Say(language,
            {"several adapters have a history here ({0}): name one with --adapter "
             "KEY, or give --all",
             "複数のＴＡの履歴があります（{0}）。--adapter キー でＴＡを指定するか、"
             "--all を指定してください"},
            {KeyList(keys)}));
  }
  chosen = keys;
  return Outcome::Done();
}

Outcome Read(CommandHost& host, const std::string& folder, const std::string& key, bool log,
             Kept& kept) {
  const Language language = host.System().language;
  // Key and path are set before the file is opened, so a history that was moved aside still gives
  // an entry, with no rows in it.
  kept.adapter = key;
  kept.path = history::HistoryPath(folder, key);
  std::vector<std::string> notes;
  std::string error;
  bool movedAside = false;
  std::unique_ptr<history::ChargeHistory> file =
      history::OpenHistory(kept.path, false, language, notes, error, &movedAside);
  // The notes are passed on before the result is looked at, so they reach the user even when
  // opening failed.
  for (const std::string& note : notes) host.Tell(note);
  // Moved aside: nothing of it is left to show.
  if (!file && movedAside) return Outcome::Done();
  if (!file) return Outcome::Failed(Failure::File, host.Say(Msg::CannotRead, {kept.path, error}));
  kept.description = file->AdapterDescription();
  history::HistoryError why;
  std::vector<history::ChargeReading> readings;
  // Only the kind asked for is read. With log, readings stays empty and Months below has nothing
  // to work on.
  const bool read = log ? file->Records(kept.records, why) : file->Charges(readings, why);
  if (!read)
    return Outcome::Failed(Failure::File, host.Say(Msg::CannotRead, {kept.path, why.message}));
  kept.months = history::Months(readings);
  return Outcome::Done();
}

Json MonthObject(const history::MonthCharges& month) {
  Json row = {{"month", month.month}};
  // yen is indexed by port number, while kShownPorts sets the order in which the ports appear in
  // the document.
  for (int port : kShownPorts) row[PortKey(port)] = month.yen[static_cast<std::size_t>(port)];
  row["total"] = month.total;
  row["readings"] = month.readings;
  return row;
}

Json KeptObject(const Kept& kept, bool log) {
  Json object = {{"adapter", kept.adapter},
                 {"description", kept.description},
                 {"file", kept.path}};
  // A document has either "records" or "unit" and "months", so a reader can tell the two kinds
  // apart by their keys.
  if (log) {
    Json records = Json::array();
    for (const history::LogRecord& record : kept.records) {
      records.push_back(
          {{"text", record.text}, {"firstSeen", record.firstSeen}, {"lastSeen", record.lastSeen}});
    }
    object["records"] = records;
  } else {
    object["unit"] = "yen";
    Json months = Json::array();
    for (const history::MonthCharges& month : kept.months) months.push_back(MonthObject(month));
    object["months"] = months;
  }
  return object;
}

std::string CsvText(const std::vector<Kept>& histories, bool log) {
  // One header serves all the histories; the adapter's key is passed along with each block so its
  // rows can be told apart. Without histories the header alone is printed.
  std::string text = log ? history::kRecordsCsvHeader : history::kMonthsCsvHeader;
  for (const Kept& kept : histories) {
    text += log ? history::RecordsCsv(kept.adapter, kept.records)
                : history::MonthsCsv(kept.adapter, kept.months);
  }
  return text;
}

std::string TableText(const Kept& kept, bool log, Language language) {
  std::string text = kept.adapter + (kept.description.empty() ? "" : "  " + kept.description) + "\n";
  const bool japanese = language == Language::Japanese;
  std::vector<std::vector<std::string>> rows;
  if (log) {
    rows.push_back(japanese ? std::vector<std::string>{"最初", "最後", "通信記録"}
                            : std::vector<std::string>{"first seen", "last seen", "record"});
    for (const history::LogRecord& record : kept.records)
      rows.push_back({OffsetDate(record.firstSeen), OffsetDate(record.lastSeen), Printable(record.text)});
  } else {
    // The headings name ports 1, 2 and 0 by hand, while the cells below follow kShownPorts. The
    // two orders must stay the same, or charges appear under the wrong port.
    rows.push_back({japanese ? "月" : "month", PortName(language, 1), PortName(language, 2),
                    PortName(language, 0), japanese ? "合計" : "total",
                    japanese ? "読み取り" : "readings"});
    for (const history::MonthCharges& month : kept.months) {
      std::vector<std::string> row = {month.month};
      for (int port : kShownPorts) row.push_back(std::to_string(month.yen[static_cast<std::size_t>(port)]));
      row.push_back(std::to_string(month.total));
      row.push_back(std::to_string(month.readings));
      rows.push_back(std::move(row));
    }
  }
  // The heading is a row as well, so only a second row means there is something to show.
  return text + (rows.size() > 1 ? Tabulated(rows)
                                 : Say(language, {"nothing kept yet", "記録はまだありません"}) + "\n");
}

}  // namespace

// Gives the months of one adapter as a JSON object and as a table, so the caller can print either.
// Both are left untouched when the history cannot be read.
Outcome MonthsOfAdapter(CommandHost& host, const std::string& key, Json& object,
                        std::string& table) {
  const std::string folder = history::HistoryFolderBesideBackups(host.System().backupFolder);
  Kept kept;
  // An adapter read for the first time has no history yet: nothing kept.
  if (key.empty() || folder.empty() ||
      !std::filesystem::exists(history::HistoryPath(folder, key))) {
    // Only the key is set: "file" and "description" are empty in the object, and the table says
    // that nothing is kept yet.
    kept.adapter = key;
  } else if (Outcome read = Read(host, folder, key, false, kept); !read) {
    return read;
  }
  object = KeptObject(kept, false);
  table = TableText(kept, false, host.System().language);
  return Outcome::Done();
}

// Works in three steps: Chosen settles the keys, Read loads each history, and only then is
// anything printed. A history that cannot be read therefore ends the command with no half-finished
// document or table on standard output.
Outcome HistoryCommand(CommandHost& host) {
  CliSystem& sys = host.System();
  const CliOptions& options = host.Options();
  const std::string folder = history::HistoryFolderBesideBackups(sys.backupFolder);
  std::vector<std::string> keys;
  if (Outcome chosen = Chosen(host, folder, keys); !chosen) return chosen;
  std::vector<Kept> histories;
  for (const std::string& key : keys) {
    // A fresh Kept for each key keeps the rows of one adapter out of the next.
    Kept kept;
    if (Outcome read = Read(host, folder, key, options.logRecords, kept); !read) return read;
    histories.push_back(std::move(kept));
  }
  // The JSON form is tested first, so it wins if both flags are set. With no histories it prints
  // an empty list rather than the sentence below.
  if (options.json) {
    Json list = Json::array();
    for (const Kept& kept : histories) list.push_back(KeptObject(kept, options.logRecords));
    sys.out << DocumentText({{"folder", folder}, {"histories", list}});
  } else if (options.csv) {
    sys.out << CsvText(histories, options.logRecords);
  } else if (histories.empty()) {
    sys.out << Say(sys.language, {"no history kept in {0}", "{0} に履歴はありません"}, {folder})
            << "\n";
  } else {
    // The blank line goes between tables, not before the first or after the last.
    for (std::size_t i = 0; i < histories.size(); ++i)
      sys.out << (i ? "\n" : "") << TableText(histories[i], options.logRecords, sys.language);
  }
  return Outcome::Done();
}

}  // namespace k58::cli
