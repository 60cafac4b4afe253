#include "settings/SettingsWords.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "image/ReadSettingsImage.h"
#include "settings/Restore.h"

namespace k58 {

std::string ValueText(const SettingsImage& image, std::string_view reg) {
  switch (image.KindOf(reg)) {
    case EntryKind::Text:
      return image.Text(reg);
    case EntryKind::Address: {
      const AddressValue& value = image.Address(reg);
      // Address 0312 with sub-address 5 gives "0312/5"; without a sub-address no slash is added.
      return value.subAddress.empty() ? value.address : value.address + "/" + value.subAddress;
    }
    default:
      return std::to_string(image.Int(reg));
  }
}

std::string WithWords(const std::string& value, const std::string& words) {
  // Words that only repeat the value are dropped: 8 with the words "8" stays "8".
  return words.empty() || words == value ? value : value + " (" + words + ")";
}

std::string VersionText(float romVersion) {
  // Whatever the locale: a version is "1.60" on the line and in every file.
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<double>(romVersion),
                                       std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(text, end) : std::string();
}

BackupDifferences CompareWithBackup(const SettingsImage& adapter, const Backup& backup) {
  SettingsImage file = backup.image;
  file.RomVersion = adapter.RomVersion;  // both as the adapter's dialogs show them
  // What the adapter would hold once the file is written to it: an older
  // firmware drops what it cannot hold (and keeps its own value where no row
  // is sent to it), and a comparison with the file's own values would find
  // that difference again after every run. An entry no dialog writes is as
  // the file has it.
  SettingsImage held = RestoredImage(file, adapter);
  for (const EntryPlace& place : EntryPlaces()) {
    if (!place.group) CopyEntry(file, held, place.reg);
  }
  const auto adapterWords = ValueWords(adapter);
  const auto fileWords = ValueWords(file);
  const auto heldWords = ValueWords(held);
  const auto shown = [](const SettingsImage& image, const auto& words, std::string_view reg) {
    const auto it = words.find(reg);
    return WithWords(ValueText(image, reg), it == words.end() ? std::string() : it->second);
  };
  BackupDifferences differences;
  for (const EntryPlace& place : EntryPlaces()) {
    const bool inFile =
        std::find(backup.present.begin(), backup.present.end(), place.reg) != backup.present.end();
    const bool inAdapter = ReadOutFills(place.reg, adapter.RomVersion);
    if (inFile != inAdapter) {
      differences.notes.push_back({&place, inFile});
      continue;
    }
    if (!inFile) continue;
    if (!held.SameValue(file, place.reg)) {
      differences.heldOtherwise.push_back(
          {&place, shown(file, fileWords, place.reg), shown(held, heldWords, place.reg)});
    }
    if (!adapter.SameValue(held, place.reg)) {
      differences.changed.push_back(
          {&place, shown(adapter, adapterWords, place.reg), shown(held, heldWords, place.reg)});
    }
  }
  return differences;
}

std::vector<const SettingsGroup*> DialogsHolding(const BackupDifferences& differences) {
  std::vector<const SettingsGroup*> dialogs;
  for (const SettingsGroup& group : SettingsGroups()) {
    const bool holds =
        std::any_of(differences.changed.begin(), differences.changed.end(),
                    [&](const EntryDifference& d) { return d.place->group == &group; });
    if (holds) dialogs.push_back(&group);
  }
  return dialogs;
}

}  // namespace k58
