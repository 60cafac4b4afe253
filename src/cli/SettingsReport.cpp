#include "cli/SettingsReport.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/TextTable.h"
#include "image/ReadSettingsImage.h"
#include "settings/SettingsCatalog.h"

namespace k58::cli {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

std::string WithWords(const std::string& value, const std::string& words) {
  return words.empty() || words == value ? value : value + " (" + words + ")";
}

Json ValueJson(const SettingsImage& image, std::string_view reg) {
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

std::string ValueText(const SettingsImage& image, std::string_view reg) {
  switch (image.KindOf(reg)) {
    case EntryKind::Text:
      return Printable(image.Text(reg));
    case EntryKind::Address: {
      const AddressValue& value = image.Address(reg);
      const std::string address = Printable(value.address);
      return value.subAddress.empty() ? address : address + "/" + Printable(value.subAddress);
    }
    default:
      return std::to_string(image.Int(reg));
  }
}

std::string VersionText(float romVersion) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(romVersion));
  return text;
}

std::string ShowTable(const SettingsImage& image, Language language) {
  const auto words = ValueWords(image);
  std::vector<std::vector<std::string>> rows = {Split(Text(language, Msg::ShowHeader), '|')};
  for (const EntryPlace& place : EntryPlaces()) {
    std::vector<std::string> row = {std::string(place.reg), FullLabel(place)};
    if (!ReadOutFills(place.reg, image.RomVersion)) {
      row.push_back(Text(language, Msg::NotInFirmware));
    } else {
      row.push_back(ValueText(image, place.reg));
      // A list of numbers shows the number itself.
      if (auto it = words.find(place.reg); it != words.end() && it->second != row.back())
        row.push_back(it->second);
    }
    rows.push_back(std::move(row));
  }
  return Text(language, Msg::Version) + "  " + Printable(image.Ati3) + "\n" +
         Text(language, Msg::ProductName) + "  " + Printable(image.Ati4) + "\n\n" + Tabulated(rows);
}

std::string ShowJson(const SettingsImage& image) {
  const auto words = ValueWords(image);
  Json entries = Json::array();
  for (const EntryPlace& place : EntryPlaces()) {
    const bool has = ReadOutFills(place.reg, image.RomVersion);
    Json entry = {{"register", place.reg},
                  {"setting", FullLabel(place)},
                  {"kind", KindName(place.kind)},
                  {"value", has ? ValueJson(image, place.reg) : Json()}};
    if (auto it = words.find(place.reg); has && it != words.end()) entry["shown"] = it->second;
    entries.push_back(std::move(entry));
  }
  const Json all = {{"ati3", image.Ati3}, {"ati4", image.Ati4}, {"entries", entries}};
  return all.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

DiffReport Diff(const SettingsImage& adapter, const Backup& backup, Language language) {
  SettingsImage file = backup.image;
  file.RomVersion = adapter.RomVersion;  // both as the adapter's dialogs show them
  const auto adapterWords = ValueWords(adapter);
  const auto fileWords = ValueWords(file);
  const auto wordsOf = [](const auto& words, std::string_view reg) {
    auto it = words.find(reg);
    return it == words.end() ? std::string() : it->second;
  };
  DiffReport report;
  std::vector<std::vector<std::string>> rows = {Split(Text(language, Msg::DiffHeader), '|')};
  std::string notes;
  for (const EntryPlace& place : EntryPlaces()) {
    const bool inFile =
        std::find(backup.present.begin(), backup.present.end(), place.reg) != backup.present.end();
    const bool inAdapter = ReadOutFills(place.reg, adapter.RomVersion);
    if (inFile && !inAdapter) {
      notes += Text(language, Msg::DiffFirmwareLacks, {FullLabel(place), place.reg}) + "\n";
    } else if (!inFile && inAdapter) {
      notes += Text(language, Msg::DiffOnlyAdapter, {FullLabel(place), place.reg}) + "\n";
    } else if (inFile && !adapter.SameValue(file, place.reg)) {
      ++report.differences;
      rows.push_back({std::string(place.reg), FullLabel(place),
                      WithWords(ValueText(adapter, place.reg), wordsOf(adapterWords, place.reg)),
                      "→", WithWords(ValueText(file, place.reg), wordsOf(fileWords, place.reg))});
    }
  }
  report.text = (report.differences ? Tabulated(rows) : std::string()) + notes +
                (report.differences == 0
                     ? Text(language, Msg::DiffSame)
                     : Text(language, Msg::DiffCount, {std::to_string(report.differences)})) +
                "\n";
  return report;
}

std::string RestoreReport(const RestoreOutcome& outcome, float targetVersion, Language language) {
  std::string text;
  for (const GroupRestore& group : outcome.groups) {
    const std::string caption = DialogCaption(*group.group);
    if (!group.started) {
      text += Text(language, Msg::RestoreNotReached, {caption}) + "\n";
      continue;
    }
    const std::string count = std::to_string(group.sent.size() - (group.failed ? 1 : 0));
    text += group.failed ? Text(language, Msg::RestoreFailedAt, {caption, count, group.sent.back()})
                         : Text(language, Msg::RestoreGroup, {caption, count});
    text += "\n";
    std::string skipped;
    for (const WriterRow* row : group.skipped) {
      const EntryPlace& place = PlaceOf(row->reg);
      const std::string item = place.label.empty()
                                   ? std::string(row->reg)
                                   : place.label + " (" + std::string(row->reg) + ")";
      if (skipped.find(item) == std::string::npos) skipped += (skipped.empty() ? "" : ", ") + item;
    }
    if (!skipped.empty())
      text += Text(language, Msg::RestoreSkipped, {VersionText(targetVersion), skipped}) + "\n";
  }
  return text;
}

std::string UnwrittenEntries(const Backup& backup) {
  std::string list;
  for (const std::string& reg : backup.present) {
    if (!PlaceOf(reg).group) list += (list.empty() ? "" : ", ") + reg;
  }
  return list;
}

}  // namespace k58::cli
