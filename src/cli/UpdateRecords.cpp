// k58ta updates, and what info says of an unfinished adapter: the updates
// k58ta recorded on this machine, read without the adapter.
#include "cli/UpdateRecords.h"

#include "cli/SettingsReport.h"
#include "firmware/UpdateHistory.h"
#include "settings/AutoBackups.h"
#include "settings/SettingsWords.h"
#include "settings/TextTable.h"

namespace k58::cli {
namespace {

// Turns one record into the JSON entry shared by the updates list and the last-update object. An
// empty sha256, before, after or backup becomes null, so that a reader can tell a missing value
// from a text; date, file and result go in as they stand, even when empty.
Json RecordObject(const UpdateRecord& r) {
  const auto textOrNull = [](const std::string& text) {
    return text.empty() ? Json() : Json(text);
  };
  return {{"date", r.date},
          {"adapter", AdapterObject(r.adapter)},
          {"file", r.file},
          {"sha256", textOrNull(r.sha256)},
          {"before", textOrNull(r.before)},
          {"after", textOrNull(r.after)},
          {"result", r.result},
          {"transferred", r.transferred},
          {"backup", textOrNull(r.backup)}};
}

// Both the list and the last-update lookup get their history here, so they read the same place,
// derived from the backup folder.
UpdateHistory HistoryOf(const CliSystem& sys) {
  return UpdateHistory(UpdateHistory::BesideBackups(sys.backupFolder));
}

// Returns a copy, not a reference, because callers also pass temporaries such as the result of
// Printable.
std::string Or(const std::string& text, const char* otherwise) {
  return text.empty() ? std::string(otherwise) : text;
}

}  // namespace

Outcome UpdatesCommand(CommandHost& host) {
  CliSystem& sys = host.System();
  const UpdateHistory history = HistoryOf(sys);
  std::vector<UpdateRecord> records;
  std::string error;
  std::size_t skipped = 0;
  // A failed read ends the command before anything is written to sys.out; lines that are merely
  // unreadable are counted in skipped and do not fail it.
  if (!history.Read(records, error, &skipped))
    return Outcome::Failed(Failure::File, host.Say(Msg::CannotRead, {history.Path(), error}));
  if (skipped > 0) {
    host.Tell(k58::Say(sys.language,
                       {"{0}: {1} lines that are no update record were left out",
                        "{0}: 記録として読めない {1} 行を除きました"},
                       {history.Path(), std::to_string(skipped)}));
  }
  // Handled before the check for an empty history, so that a machine without updates still gets a
  // document, with an empty "updates" array.
  if (host.Options().json) {
    Json list = Json::array();
    // Walked from the back: newest first depends on Read delivering the oldest record first. The
    // table below relies on the same order.
    for (auto it = records.rbegin(); it != records.rend(); ++it) list.push_back(RecordObject(*it));
    sys.out << DocumentText({{"history", history.Path()}, {"updates", list}});
    return Outcome::Done();
  }
  if (records.empty()) {
    sys.out << k58::Say(sys.language,
                        {"no firmware update recorded in {0}",
                         "{0} にバージョンアップの記録はありません"},
                        {history.Path()})
            << "\n";
    return Outcome::Done();
  }
  std::vector<std::vector<std::string>> rows = {
      sys.language == Language::Japanese
          ? std::vector<std::string>{"日時", "ＴＡ", "バージョン", "結果", "ファイル", "SHA-256",
                                     "バージョンアップ前の設定値"}
          : std::vector<std::string>{"date", "adapter", "firmware", "result", "file", "SHA-256",
                                     "settings before"}};
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    // An unknown version shows as "?", so a record without an after version reads "1.4 → ?". The
    // table keeps only the first 16 characters of the checksum, while the JSON has it whole;
    // substr from 0 is valid on an empty text too.
    rows.push_back({it->date, Or(AdapterKey(it->adapter), "—"),
                    Or(it->before, "?") + " → " + Or(it->after, "?"), it->result,
                    Printable(it->file), it->sha256.substr(0, 16), Or(Printable(it->backup), "—")});
  }
  sys.out << Tabulated(rows);
  return Outcome::Done();
}

namespace {

// The last recorded update of the host's adapter, and its newest update backup.
struct LastUpdate {
  std::optional<UpdateRecord> record;
  std::optional<BackupListing> backup;
};

// The two lookups share the adapter's key but are independent: either can come back empty while
// the other is found, so callers test each by itself.
LastUpdate FindLastUpdate(CommandHost& host) {
  CliSystem& sys = host.System();
  const std::string key = AdapterKey(host.Adapter());
  return {HistoryOf(sys).LastOf(key),
          AutoBackups(sys.backupFolder, sys.now).Newest(BackupReason::Update, key)};
}

}  // namespace

// Both names are present in the object in every case, with null for what was not found.
Json LastUpdateObject(CommandHost& host) {
  const LastUpdate last = FindLastUpdate(host);
  return {{"lastUpdate", last.record ? RecordObject(*last.record) : Json()},
          {"settingsBackup", last.backup ? Json(last.backup->path) : Json()}};
}

// Each part found adds one line with its own line end; with neither a record nor a backup the text
// is empty.
std::string LastUpdateText(CommandHost& host) {
  const LastUpdate last = FindLastUpdate(host);
  const Language language = host.System().language;
  std::string text;
  if (const std::optional<UpdateRecord>& r = last.record) {
    text +=
        k58::Say(language,
                 {"last update: {0}, {1} ({2} → {3}): {4}",
                  "最後のバージョンアップ: {0}、{1}（{2} → {3}）: {4}"},
                 {r->date, Printable(r->file), Or(r->before, "?"), Or(r->after, "?"), r->result}) +
        "\n";
  }
  if (last.backup) {
    text += k58::Say(language,
                     {"settings before the update: {0} (k58ta update FILE --keep-settings brings "
                      "them back)",
                      "バージョンアップ前の設定値: {0}（k58ta update ファイル --keep-settings で"
                      "戻せます）"},
                     {Printable(last.backup->path)}) +
            "\n";
  }
  return text;
}

}  // namespace k58::cli
