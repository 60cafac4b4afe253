// A backup file as `k58ta restore` takes it: checked whole before the port is
// touched, checked again over the target adapter's settings, then written to
// a simulated adapter through the dialogs' own rows and the real link.
//
// Input: the file. Its length picks the target's firmware, 1.00 to 1.60, so
// that every firmware gate meets every file.

#include <map>

#include "FuzzLine.h"
#include "FuzzSupport.h"
#include "cli/CliTexts.h"
#include "cli/SettingsReport.h"
#include "image/ReadSettingsImage.h"
#include "settings/BackupFile.h"
#include "settings/Restore.h"
#include "settings/SettingsCatalog.h"
#include "settings/TextTable.h"
#include "sim/SimulatedAdapter.h"

using namespace k58;
using cli::Language;
using cli::Msg;
using fuzz::Require;

namespace {

constexpr const char* kVersions[] = {"1.00", "1.10", "1.20", "1.30", "1.40", "1.50", "1.60"};
constexpr Language kLanguages[] = {Language::English, Language::Japanese};

// A factory-new simulated adapter at the far end of an in-memory line.
struct Target {
  explicit Target(const std::string& version) : adapter(Configured(version)) {
    line.device.responder = [this](const std::string& command) {
      std::string answer;
      for (const auto& output : adapter.Receive(command + "\r")) answer += output.bytes;
      return answer;
    };
  }
  static sim::SimConfig Configured(const std::string& version) {
    sim::SimConfig config;
    config.version = version;
    return config;
  }
  SettingsImage ReadBack() {
    SettingsImage image;
    Require(ReadSettingsImage(line.session.link, image), "the target's settings can be read");
    return image;
  }

  sim::SimulatedAdapter adapter;
  fuzz::FuzzLine line;
};

// What the read-out finds on a new adapter of this firmware, read once.
const SettingsImage& FactoryImage(const std::string& version) {
  static std::map<std::string, SettingsImage> images;
  auto it = images.find(version);
  if (it == images.end()) it = images.emplace(version, Target(version).ReadBack()).first;
  return it->second;
}

// What k58ta prints goes to a terminal: nothing in it may steer one.
void RequirePrintable(const std::string& text, const char* what) {
  Require(k58::Printable(text) == text, what, text);
}

bool Holds(const Backup& backup, std::string_view reg) {
  return std::find(backup.present.begin(), backup.present.end(), reg) != backup.present.end();
}

void CheckFault(const FileFault& fault) {
  Require(!fault.place.empty(), "a fault names its place");
  for (Language language : kLanguages) {
    RequirePrintable(cli::Text(language, Msg::FileFault,
                               {"k58ta.json", fault.place, k58::FaultText(language, fault)}),
                     "the message about an unsound file is printable");
  }
}

// The file k58ta would write for what was read, read again, is the same.
void CheckWrittenAgain(const Backup& backup, float romVersion) {
  SettingsImage image = backup.image;
  image.Ati3 = backup.ati3;
  image.Ati4 = backup.ati4;
  image.RomVersion = romVersion;
  const std::string text = BackupText(image, backup.date, backup.adapter);
  Backup again;
  const std::optional<FileFault> fault = ReadBackup(text, SettingsImage(), again);
  Require(!fault, "a file written from a sound file is sound", fault ? fault->place : "");
  Require(again.date == backup.date && again.ati3 == backup.ati3 && again.ati4 == backup.ati4,
          "the texts are written again as they were read");
  Require(again.adapter == backup.adapter, "the adapter is written again as it was read");
  for (const std::string& reg : backup.present) {
    if (ReadOutFills(reg, romVersion))
      Require(Holds(again, reg), "every entry of the firmware is written again", reg);
  }
  for (const std::string& reg : again.present)
    Require(again.image.SameValue(backup.image, reg), "an entry reads back the same", reg);
}

void CheckRestore(const Backup& backup, const std::string& version) {
  const SettingsImage& factory = FactoryImage(version);
  Target target(version);
  const RestoreOutcome outcome = Restore(backup.image, factory, target.line.session.link);
  std::size_t sent = 0;
  std::string refused;
  for (const GroupRestore& group : outcome.groups) {
    sent += group.sent.size();
    if (group.failed) refused = group.sent.back();
  }
  Require(outcome.ok, "the adapter takes every line of a sound file", refused);
  Require(static_cast<int>(sent) == RestoreCommandCount(backup.image, factory),
          "the progress counts the lines sent");

  // The adapter now holds the file's entries, and its own where the file
  // has none, for every entry a dialog writes.
  const SettingsImage after = target.ReadBack();
  for (const EntryPlace& place : EntryPlaces()) {
    if (place.group && ReadOutFills(place.reg, factory.RomVersion))
      Require(after.SameValue(backup.image, place.reg), "the adapter holds what the file says",
              place.reg);
  }

  for (Language language : kLanguages) {
    RequirePrintable(cli::RestoreReport(outcome, factory.RomVersion, language, "COM1"),
                     "the restore report is printable");
    RequirePrintable(cli::Diff(CompareWithBackup(factory, backup), language),
                     "the differences are printable");
  }
  RequirePrintable(cli::UnwrittenEntries(backup), "the unwritten entries are printable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  const std::string version = kVersions[size % std::size(kVersions)];

  Backup backup;
  const std::optional<FileFault> fault = ReadBackup(text, FactoryImage(version), backup);
  if (fault) CheckFault(*fault);
  // Checked before the port is opened too, with nothing to go on: the two
  // checks agree, as a file is sound or not by itself. (Text that is not
  // JSON is not JSON over any adapter; that spares a second parse.)
  if (!fault ||
      (fault->what != FileFault::What::Syntax && fault->what != FileFault::What::TooLarge)) {
    Backup early;
    const std::optional<FileFault> first = ReadBackup(text, SettingsImage(), early);
    Require(first.has_value() == fault.has_value(), "a file is sound or not whatever the adapter");
    if (fault)
      Require(first->what == fault->what && first->place == fault->place,
              "both checks find the same fault", fault->place);
  }
  if (fault) return 0;
  CheckWrittenAgain(backup, FactoryImage(version).RomVersion);
  CheckRestore(backup, version);
  return 0;
}
