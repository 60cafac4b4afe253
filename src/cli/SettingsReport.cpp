/*
 * Turns settings, comparisons, restore results and backup lists into tables and sentences for
 * people and JSON for scripts. The functions take finished results and return text or Json;
 * sending, reading files and printing are left to the commands. Most come in pairs over the same
 * data: ShowTable and ShowObject walk the same entry places, Diff and DiffJson the same
 * differences, RestoreReport and RestoreObject the same outcome. A new field or state therefore
 * usually has to be added on both sides.
 */
#include "cli/SettingsReport.h"

#include <algorithm>
#include <cstdio>

#include "calls/ShiftJis.h"
#include "image/ReadSettingsImage.h"
#include "settings/SettingsCatalog.h"
#include "settings/SettingsWords.h"
#include "settings/TextTable.h"

namespace k58::cli {
namespace {

// Empty parts are kept, so the result has one part more than there are separators: "a||b" gives
// "a", "" and "b", and an empty text gives one empty part. A heading text cut this way keeps its
// columns in place.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

Json ValueJson(const SettingsImage& image, std::string_view reg) {
  // Any kind other than text and address is read as a number, so a new kind stored in another way
  // needs its own case here.
  switch (image.KindOf(reg)) {
    case EntryKind::Text:
      return image.Text(reg);
    case EntryKind::Address:
      return {{"address", image.Address(reg).address},
              {"subAddress", image.Address(reg).subAddress}};
    default:
      return image.Int(reg);
  }
}

}  // namespace

std::string ShowTable(const SettingsImage& image, Language language) {
  const auto words = ValueWords(image);
  // The headings are one text per language with '|' between the columns; a translation must keep
  // the same number of bars.
  std::vector<std::vector<std::string>> rows = {Split(Text(language, Msg::ShowHeader), '|')};
  for (const EntryPlace& place : EntryPlaces()) {
    std::vector<std::string> row = {std::string(place.reg), FullLabel(place)};
    // A register the firmware lacks keeps its row, with a note in place of the value, so the list
    // has the same rows for each firmware.
    if (!ReadOutFills(place.reg, image.RomVersion)) {
      row.push_back(Text(language, Msg::NotInFirmware));
    } else {
      // The words for the value follow as a fourth cell only if they differ from what is printed
      // here, so rows have three or four cells.
      row.push_back(Printable(ValueText(image, place.reg)));
      // A list of numbers shows the number itself.
      if (auto it = words.find(place.reg); it != words.end() && it->second != row.back())
        row.push_back(it->second);
    }
    rows.push_back(std::move(row));
  }
  return Text(language, Msg::Version) + "  " + Printable(sjis::ToUtf8(image.Ati3)) + "\n" +
         Text(language, Msg::ProductName) + "  " + Printable(sjis::ToUtf8(image.Ati4)) + "\n\n" +
         Tabulated(rows);
}

Json ShowObject(const SettingsImage& image) {
  const auto words = ValueWords(image);
  Json entries = Json::array();
  for (const EntryPlace& place : EntryPlaces()) {
    // Decides between a value and null: the image's value for a register this firmware does not
    // fill is not passed off as a setting.
    const bool has = ReadOutFills(place.reg, image.RomVersion);
    Json entry = {{"register", place.reg},
                  {"setting", FullLabel(place)},
                  {"kind", KindName(place.kind)},
                  {"value", has ? ValueJson(image, place.reg) : Json()}};
    // Unlike the table, this gives the words even when they equal the value. The key is absent
    // when there are none.
    if (auto it = words.find(place.reg); has && it != words.end()) entry["shown"] = it->second;
    entries.push_back(std::move(entry));
  }
  // The identification texts as the information window shows them.
  return {{"version", sjis::ToUtf8(image.Ati3)},
          {"productName", sjis::ToUtf8(image.Ati4)},
          {"firmware", VersionText(image.RomVersion)},
          {"entries", entries}};
}

std::string Diff(const BackupDifferences& differences, Language language) {
  // Counts changed values only; it decides between the closing sentences and whether there is a
  // table at all.
  const int count = static_cast<int>(differences.changed.size());
  std::vector<std::vector<std::string>> rows = {Split(Text(language, Msg::DiffHeader), '|')};
  for (const EntryDifference& d : differences.changed) {
    rows.push_back({std::string(d.place->reg), FullLabel(*d.place), Printable(d.adapter), "→",
                    Printable(d.file)});
  }
  // What the file leaves out is no difference, only counted: a partial file
  // would bury the few that matter under a hundred lines.
  std::string notes;
  int notInFile = 0;
  for (const EntryNote& note : differences.notes) {
    // The notes mix two cases. An entry the firmware lacks gets a line of its own; the others only
    // raise the count.
    if (!note.firmwareLacks) {
      ++notInFile;
      continue;
    }
    notes += Text(language, Msg::DiffFirmwareLacks, {FullLabel(*note.place), note.place->reg}) +
             "\n";
  }
  for (const HeldOtherwise& held : differences.heldOtherwise) {
    notes +=
        k58::Say(
            language,
            {"{0} ({1}): the adapter's firmware cannot hold the file's {2}; it holds {3}",
             "{0}（{1}）: ファイルの値 {2} はＴＡのファームウェアでは保持できないため {3} "
             "になります"},
            {FullLabel(*held.place), held.place->reg, Printable(held.file), Printable(held.held)}) +
        "\n";
  }
  if (notInFile) notes += Text(language, Msg::DiffNotInFile, {std::to_string(notInFile)}) + "\n";
  // Without changes the table is left out, as it would be a bare heading. The notes still come: no
  // change and three entries missing from the file give the line counting 3, then the sentence
  // that all is the same.
  return (count ? Tabulated(rows) : std::string()) + notes +
         (count == 0 ? Text(language, Msg::DiffSame)
                     : Text(language, Msg::DiffCount, {std::to_string(count)})) +
         "\n";
}

namespace {

std::string WhyItFailed(const GroupRestore& group, Language language, std::string_view where) {
  return CommandFailedText(language, group.failure, group.failedLineWentOut, group.failedLine,
                           where);
}

}  // namespace

std::string RestoreFailureText(const RestoreOutcome& outcome, Language language,
                               std::string_view where) {
  const GroupRestore* failed = FailedGroup(outcome);
  // Empty when no group failed, so a caller can ask without checking first.
  return failed ? WhyItFailed(*failed, language, where) : std::string();
}

std::string RestoreReport(const RestoreOutcome& outcome, float targetVersion, Language language,
                          std::string_view where) {
  std::string text;
  for (const GroupRestore& group : outcome.groups) {
    const std::string caption = DialogCaption(*group.group);
    // The order of the tests tells the states apart. A group left out by choice must be caught
    // first, or it would be reported as not reached when it was not started either.
    if (!group.chosen) {
      text += Text(language, Msg::ApplyLeftAlone, {caption}) + "\n";
      continue;
    }
    if (!group.started) {
      text += Text(language, Msg::RestoreNotReached, {caption}) + "\n";
      continue;
    }
    // Given for a failed group too, so the reader sees how many lines the adapter took before the
    // one that failed.
    const std::string count = std::to_string(group.Accepted());
    text += group.failed ? Text(language, Msg::RestoreFailedAt,
                                {caption, count, WhyItFailed(group, language, where)})
                         : Text(language, Msg::RestoreGroup, {caption, count});
    text += "\n";
    std::string skipped;
    for (const std::string& item : SkippedItems(group))
      skipped += (skipped.empty() ? "" : ", ") + item;
    if (!skipped.empty())
      text += Text(language, Msg::RestoreSkipped, {VersionText(targetVersion), skipped}) + "\n";
  }
  return text;
}

std::string UnwrittenEntries(const Backup& backup) {
  std::string list;
  for (const std::string& reg : backup.present) {
    // A place without a group belongs to no dialog, and a restore writes by dialog. An empty
    // result lets the restore command leave out its sentence about such entries.
    if (!PlaceOf(reg).group) list += (list.empty() ? "" : ", ") + reg;
  }
  return list;
}

namespace {

Json TextOrNull(const std::string& text) { return text.empty() ? Json() : Json(text); }

}  // namespace

Json AdapterObject(const AdapterId& adapter) {
  // A number of 0 stands for no COM port and becomes null, as the empty texts do.
  return {{"com", adapter.com != 0 ? Json(adapter.com) : Json()},
          {"device", TextOrNull(adapter.device)},
          {"stableName", TextOrNull(adapter.stableName)},
          {"address", TextOrNull(adapter.address)}};
}

namespace {

// The part each list of a comparison has in common; callers add their values to it.
Json Setting(const EntryPlace& place) {
  return {{"register", place.reg}, {"setting", FullLabel(place)}};
}

}  // namespace

DiffLists DiffListsOf(const BackupDifferences& found) {
  // Each list starts as an array, because a default Json is null and an empty list would then not
  // appear as [].
  DiffLists lists{Json::array(), Json::array(), Json::array(), Json::array()};
  for (const EntryDifference& d : found.changed) {
    Json item = Setting(*d.place);
    // The values go in as they are; making them printable is only done for the table.
    item["adapterValue"] = d.adapter;
    item["fileValue"] = d.file;
    // The dialog that writes it; null when none does, so no restore changes it.
    item["dialog"] = d.place->group ? Json(DialogCaption(*d.place->group)) : Json();
    lists.differences.push_back(std::move(item));
  }
  for (const EntryNote& note : found.notes)
    (note.firmwareLacks ? lists.firmwareLacks : lists.notInFile).push_back(Setting(*note.place));
  // Values it has the register for, but not the value: what it holds instead.
  for (const HeldOtherwise& held : found.heldOtherwise) {
    Json item = Setting(*held.place);
    item["fileValue"] = held.file;
    item["heldValue"] = held.held;
    lists.firmwareCannotHold.push_back(std::move(item));
  }
  return lists;
}

std::string DiffJson(const BackupDifferences& found) {
  DiffLists lists = DiffListsOf(found);
  // Taken before the list is moved into the document, since its size afterwards could not be
  // relied on.
  const std::size_t notInFile = lists.notInFile.size();
  return DocumentText({{"same", found.changed.empty()},
                       {"differences", std::move(lists.differences)},
                       {"notInFile", std::move(lists.notInFile)},
                       {"firmwareLacks", std::move(lists.firmwareLacks)},
                       {"firmwareCannotHold", std::move(lists.firmwareCannotHold)},
                       {"notInFileCount", notInFile}});
}

std::string BackupsJson(const std::string& folder, const std::vector<BackupListing>& backups) {
  Json list = Json::array();
  for (const BackupListing& b : backups) {
    // What an older or incomplete file does not record shows as null for the date and the adapter,
    // while "dateRecorded" tells whether the date comes from the file.
    list.push_back({{"date", TextOrNull(b.isoDate)},
                    {"dateRecorded", b.dateRecorded},
                    {"firmware", b.firmware},
                    {"reason", b.reason},
                    {"adapter", b.adapterRecorded ? AdapterObject(*b.adapterRecorded) : Json()},
                    {"path", b.path}});
  }
  return DocumentText({{"folder", folder}, {"backups", list}});
}

Json FailedLineObject(const GroupRestore& group) {
  if (!group.failed) return Json();
  // "wentOut" separates a line that may have reached the adapter from one stopped before it was
  // sent: only in the first case can the setting have changed.
  return {{"line", group.failedLine},
          {"kind", std::string(FailureName(FailureOf(group.failure)))},
          {"wentOut", group.failedLineWentOut}};
}

Json DialogObject(const GroupRestore& group, float targetVersion) {
  Json skipped = Json::array();
  for (const WriterRow* row : group.skipped) {
    const Json item = Setting(PlaceOf(row->reg));
    // Rows that share a register give equal items, and each is listed once. Two skipped rows for
    // one register make one entry.
    if (std::find(skipped.begin(), skipped.end(), item) == skipped.end()) skipped.push_back(item);
  }
  // "refused" holds the line only when the adapter itself said no. After any other failure it is
  // null, and "failed" alone names the line and the kind.
  const bool refused = group.failed && group.failure == CommandFailure::Refused;
  Json dialog = {{"dialog", DialogCaption(*group.group)},
                 {"written", group.started},
                 {"sent", group.sent},
                 {"accepted", group.Accepted()},
                 {"refused", refused ? Json(group.failedLine) : Json()},
                 {"failed", FailedLineObject(group)},
                 {"skipped", skipped}};
  // The key exists only when something was skipped, so a script must not expect it in each dialog.
  if (!skipped.empty())
    dialog["skippedBecause"] = "firmware " + VersionText(targetVersion) + " lacks it";
  return dialog;
}

Json BackupOfObject(const Backup& backup) {
  return {{"version", backup.ati3},
          {"date", TextOrNull(OffsetDate(backup.date))},
          {"formatVersion", backup.version},
          {"adapter", AdapterObject(backup.adapter)}};
}

Json UnwrittenList(const Backup& backup) {
  Json unwritten = Json::array();
  for (const std::string& reg : backup.present) {
    // The same test as in UnwrittenEntries, here as an array; the two must agree, or the report
    // and the document would name different entries.
    if (!PlaceOf(reg).group) unwritten.push_back(reg);
  }
  return unwritten;
}

// `facts.backup` is followed without a check, so it must point to a backup that is still alive.
// `ended` must be the outcome the command returns, so that the document and the exit code tell the
// same error.
Json RestoreObject(const RestoreOutcome& outcome, const RestoreFacts& facts, const Outcome& ended) {
  Json dialogs = Json::array();
  for (const GroupRestore& group : outcome.groups)
    dialogs.push_back(DialogObject(group, facts.targetVersion));
  // In a dry run "linesSent" is 0 even though the outcome counts the printed lines: 12 lines
  // printed still give 0, as none went to the adapter.
  return {{"file", facts.file},
          {"backupOf", BackupOfObject(*facts.backup)},
          {"automaticBackup", TextOrNull(facts.automaticBackup)},
          {"dryRun", facts.dryRun},
          {"ok", outcome.ok},
          {"linesSent", facts.dryRun ? 0 : LinesSent(outcome)},
          {"dialogs", dialogs},
          {"noDialogWrites", UnwrittenList(*facts.backup)},
          {"error", ended.ErrorObject()}};
}

std::string BackupsTable(const std::vector<BackupListing>& backups, Language language) {
  const auto reasonWords = [language](const std::string& reason) {
    if (reason == ReasonName(BackupReason::Defaults)) return Text(language, Msg::ReasonDefaults);
    if (reason == ReasonName(BackupReason::Update)) return Text(language, Msg::ReasonUpdate);
    // Reached for any reason other than the two above, so a new reason needs its own test or it is
    // shown as a restore.
    return Text(language, Msg::ReasonRestore);
  };
  std::vector<std::vector<std::string>> rows = {Split(Text(language, Msg::BackupsHeader), '|')};
  // Set by the first row that gets a star, so the footnote explaining it comes once and only when
  // a star is in the table.
  bool unrecorded = false;
  for (const BackupListing& backup : backups) {
    // The instant the file records, in this machine's zone: the name's local
    // time is the writer's, which need not be this one.
    std::string date = backup.taken ? LocalDate(*backup.taken) : "—";
    // The star marks a date the file itself does not record. Without any known instant the cell
    // reads "— *".
    if (!backup.dateRecorded) {
      date += " *";
      unrecorded = true;
    }
    rows.push_back({date, backup.firmware, reasonWords(backup.reason),
                    backup.adapter.empty() ? "—" : backup.adapter, Printable(backup.path)});
  }
  return Tabulated(rows) + (unrecorded ? Text(language, Msg::BackupsUnrecorded) + "\n" : "");
}

}  // namespace k58::cli
