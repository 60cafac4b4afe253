/*
 * Carries out the file menu's work without windows of its own: saving the settings, checking a
 * file, keeping a backup and sending a restore, with every box going through Messages. A restore
 * starts from the Backup that OpenSettingsFile returns once the whole file has passed its check.
 * SendSettingsFile then sends the dialogs that differ and updates the session's image, and
 * ReportSettingsRestore tells the user how it ended.
 */
#include "shell/SettingsFiles.h"

#include "link/ForwardingSender.h"
#include "settings/FileIo.h"
#include "settings/SettingsCatalog.h"
#include "settings/SettingsWords.h"

namespace k58 {
namespace {

// Tells the link how far the restore has got before each line.
class ProgressSender final : public ForwardingSender {
 public:
  // progress is kept by reference, so it must outlive the sender.
  ProgressSender(CommandSender& next, int total, const SendProgress& progress)
      : ForwardingSender(next), total_(total), progress_(progress) {}
  bool SendCommand(const std::string& command) override {
    // Reports the lines before this one: a plan of 3 lines gives 0, 1 and 2 of 3, never 3 of 3.
    if (progress_) progress_(sent_++, total_);
    return ForwardingSender::SendCommand(command);
  }

 private:
  int total_;
  int sent_ = 0;
  const SendProgress& progress_;
};

// A fault's place, with the setting's words when it is an entry's:
// "ＴＥＬ１ポート設定 呼出信号設定 (entries["$A8"].value)".
std::string PlaceWords(const std::string& place) {
  static constexpr std::string_view kEntry = "entries[\"";
  if (!place.starts_with(kEntry)) return place;
  // In entries["$A8"].value the prefix takes 9 characters and the closing quote is at 12, so reg
  // is the 3 characters "$A8". Without a closing quote, or with a register the image does not
  // have, the place is returned unchanged before PlaceOf is asked.
  const std::size_t end = place.find('"', kEntry.size());
  const std::string reg = place.substr(kEntry.size(), end - kEntry.size());
  if (end == std::string::npos || !SettingsImage().Has(reg)) return place;
  const std::string label = FullLabel(PlaceOf(reg));
  return label.empty() ? place : label + " (" + place + ")";
}

}  // namespace

std::string DefaultSettingsFileName(const std::tm& now) {
  char name[40];
  // Minutes are the finest part, so saves at 14:05:10 and 14:05:50 are offered the same name.
  std::strftime(name, sizeof name, "k58ta-%Y%m%d-%H%M.json", &now);
  return name;
}

AdapterId AdapterOf(const Session& session) {
  // The line is known only when it was opened as a COM number.
  const std::string& path = session.opener.LastAttempt().mapping.path;
  if (path.empty()) return {};
  return AdapterAsOpened(session.ComPortNumber, path, session.opener.DevicesPresent());
}

bool WriteFileOrWarn(const std::string& path, const std::string& text, Messages& messages) {
  NewFile file;
  std::string error;
  // Commit runs only after Create has worked, so error holds the reason of whichever step failed.
  if (file.Create(path, error) && file.Commit(text, error)) return true;
  messages.Warn(kStandardBoxTitle, "ﾌｧｲﾙに書き込めません。\r" + path + "\r" + error);
  return false;
}

bool SaveSettingsFile(const SettingsImage& image, const AdapterId& adapter, const std::string& path,
                      const std::string& date, Messages& messages) {
  if (!WriteFileOrWarn(path, BackupText(image, date, adapter), messages)) return false;
  messages.Inform(kSaveFileTitle, "設定をファイルに保存しました。\r" + path);
  return true;
}

std::optional<Backup> OpenSettingsFile(const std::string& path, const SettingsImage& image,
                                       Messages& messages) {
  std::string text;
  std::string error;
  if (!ReadFileText(path, kLargestBackup, text, error, Language::Japanese)) {
    messages.Warn(kStandardBoxTitle, "ﾌｧｲﾙを読み込めません。\r" + path + "\r" + error);
    return std::nullopt;
  }
  Backup backup;
  if (const std::optional<FileFault> fault = ReadBackup(text, image, backup)) {
    messages.Warn(kStandardBoxTitle, "設定ファイルとして正しくありません。\r" + path + "\r" +
                                         PlaceWords(FaultPlace(Language::Japanese, *fault)) + ": " +
                                         FaultText(Language::Japanese, *fault) +
                                         "\r何も送信していません。");
    return std::nullopt;
  }
  return backup;
}

bool KeepBackupOrAsk(const AutoBackups& backups, const Session& session, BackupReason reason,
                     Messages& messages, std::string* written) {
  std::string path;
  std::string error;
  const bool kept = backups.Write(session.image, reason, AdapterOf(session), path, error);
  // Set before the question, because true can also mean that the user goes on without a backup;
  // only an empty path tells the two apart.
  if (written) *written = kept ? path : std::string();
  if (kept) return true;
  return messages.Ask(kBackupTitle,
                      "現在の設定のバックアップを保存できません。\r" + backups.Folder() + "\r" +
                          error + "\rこのまま続けますか？",
                      Buttons::OkCancel) == Answer::Ok;
}

std::vector<const SettingsGroup*> DialogsToRestore(const SettingsImage& image,
                                                   const Backup& backup) {
  return DialogsHolding(CompareWithBackup(image, backup));
}

RestoreOutcome SendSettingsFile(Session& session, const Backup& backup,
                                const SendProgress& progress) {
  // Chosen from the image as it was before the first line goes out, the same image the plan is
  // made against.
  const DialogChoice only = OnlyDialogs(DialogsToRestore(session.image, backup));
  session.AdapterBusy = true;
  const RestorePlan plan = PlanRestore(backup.image, session.image, only);
  ProgressSender sender(session.link, plan.LineCount(), progress);
  RestoreOutcome outcome = SendRestore(plan, session.image, sender);
  // Taken over even when the restore failed, since lines sent before a refusal may already have
  // changed the adapter.
  session.image = outcome.adapter;
  session.AdapterBusy = false;
  return outcome;
}

void ReportSettingsRestore(const RestoreOutcome& outcome, float romVersion, Messages& messages) {
  // After a refused line only the error box appears; the list of settings the firmware lacks
  // belongs to a completed restore.
  if (!outcome.ok) {
    messages.Show(StandardBox::AtCommandError);
    return;
  }
  std::string text = "設定をファイルから復元しました。";
  std::string lacking;
  for (const GroupRestore& group : outcome.groups) {
    for (const std::string& item : SkippedItems(group)) lacking += "\r\u3000" + item;
  }
  if (!lacking.empty()) {
    text += "\r\rﾌｧｰﾑｳｪｱ " + VersionText(romVersion) + " にないため、次の設定は復元していません。" +
            lacking;
  }
  messages.Inform(kRestoreFileTitle, text);
}

}  // namespace k58
