#include "update/UpdateSelection.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "settings/SettingsWords.h"
#include "shell/SettingsFiles.h"
#include "firmware/FirmwareFile.h"
#include "firmware/UpdateHistory.h"

namespace k58 {
namespace {

bool Refused(char16_t c) {
  constexpr std::u16string_view kRefused = u"\\\"/:,;<>|";
  return kRefused.find(c) != std::u16string_view::npos;
}

bool Holds(const std::string& root, const std::string& path) {
  if (root.empty() || !path.starts_with(root)) return false;
  // The match has to end at a folder boundary: "/home/ab" is not inside "/home/a", while a root
  // such as "/" brings its own slash.
  return path.size() == root.size() || root.ends_with('/') || path[root.size()] == '/';
}

}  // namespace

bool FilterPatternText(std::u16string& text, int& caret) {
  const std::size_t before = text.size();
  std::erase_if(text, Refused);
  if (text.size() == before) return false;
  // One step back however many characters went, then into range: "a:b:c" with the caret at 5
  // becomes "abc", and 5 goes to 4 and is clamped to 3.
  if (caret > 0) --caret;
  caret = std::clamp(caret, 0, static_cast<int>(text.size()));
  return true;
}

std::string ChosenPath(const std::string& folder, const std::string& fileName) {
  return folder + (folder.ends_with('/') ? "" : "/") + fileName;
}

std::size_t RootOf(const std::string& path, const std::vector<std::string>& roots) {
  std::size_t best = 0;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (Holds(roots[i], path) && roots[i].size() > bestLength) {
      best = i;
      bestLength = roots[i].size();
    }
  }
  return best;
}

namespace {

// The window does not wait for the new firmware to answer: the version after
// is not known. A history that cannot be written changes nothing of the update.
void Record(const AutoBackups& backups, const Session& session, const std::string& before,
            const std::string& path, const std::string& backup, const TransferReport& report,
            bool succeeded) {
  const UpdateHistory history(UpdateHistory::BesideBackups(backups.Folder()));
  if (history.Path().empty()) return;
  UpdateRecord record;
  record.date = OffsetDate(IsoDate(backups.Now()));
  record.adapter = AdapterOf(session);
  record.file = path;
  record.sha256 = report.sha256;
  record.before = before;
  // A transfer that never ran to its end reports nothing of why.
  const std::string result = TransferResult(report);
  record.result = succeeded || result != "ok" ? result : std::string("unknown");
  record.transferred = report.bytesSent;
  record.backup = backup;
  std::string ignored;
  history.Append(record, ignored);
}

}  // namespace

std::string ConfirmUpdateText(const std::string& path, float romVersion) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  const std::string sizeText = error ? "不明" : std::to_string(size) + " バイト";
  const std::string running =
      romVersion == 0.0f ? "V0.00（バージョンアップ未完）" : "V" + VersionText(romVersion);
  return "ファイル: " + path + "\rサイズ: " + sizeText + "\rＴＡのファームウェア: " + running +
         "\r\r" + kConfirmUpdateText;
}

bool StartUpdate(Session& session, Messages& messages, const AutoBackups& backups,
                 const std::string& chosenPath, const RunTransfer& runTransfer) {
  if (chosenPath.empty()) return false;
  // The adapter must not be put into download mode for a file it cannot get.
  std::string image;
  std::string why;
  if (!ReadFirmwareFile(chosenPath, image, &why, Language::Japanese)) {
    messages.Warn(kStandardBoxTitle, std::string(kUnusableFirmwareText) + "\r" + chosenPath + "\r" +
                                         why + "\r何も送信していません。");
    return false;
  }
  if (messages.Ask(kConfirmUpdateTitle, ConfirmUpdateText(chosenPath, session.image.RomVersion),
                   Buttons::OkCancel) != Answer::Ok)
    return false;
  // An update can leave the adapter with other settings than it had.
  std::string backup;
  if (session.AdapterMode == kNormal &&
      !KeepBackupOrAsk(backups, session, BackupReason::Update, messages, &backup))
    return false;
  // The transfer marks the update unfinished before its first block, and a
  // failed one leaves it so: what the adapter ran is taken before.
  const std::string before =
      session.AdapterMode == kNormal ? VersionText(session.image.RomVersion) : std::string("0.00");
  TransferReport report;
  const bool succeeded = runTransfer(report);
  Record(backups, session, before, chosenPath, backup, report, succeeded);
  if (succeeded)
    messages.Inform(kUpdateDoneTitle, kUpdateDoneText);
  else
    messages.Warn(kUpdateFailedTitle, kUpdateFailedText);
  // Whatever happened, the adapter has to be found anew by the next start.
  session.AdapterMode = kUpdateIncomplete;
  return true;
}

}  // namespace k58
