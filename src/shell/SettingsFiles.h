#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/Messages.h"
#include "image/Session.h"
#include "settings/AutoBackups.h"
#include "settings/BackupFile.h"
#include "settings/Restore.h"

// The main window's file menu and the automatic backups, without windows:
// what is written, checked, asked and sent. The files are k58ta's backup
// files, written and read by the same code.
namespace k58 {

inline constexpr const char* kFileMenu = "ファイル(&F)";
inline constexpr const char* kSaveFileItem = "設定をファイルに保存(&S)...";
inline constexpr const char* kRestoreFileItem = "設定をファイルから復元(&R)...";
inline constexpr const char* kSaveFileTitle = "設定をファイルに保存";
inline constexpr const char* kRestoreFileTitle = "設定をファイルから復元";
inline constexpr const char* kBackupTitle = "自動バックアップ";

// "k58ta-20250301-1405.json": the name the save dialog proposes.
std::string DefaultSettingsFileName(const std::tm& now);

// The adapter the session's line was opened to, as a backup records it.
AdapterId AdapterOf(const Session& session);

// Writes text to the file at path (as the file system spells it), whole or
// not at all; a file that cannot be written is named in a box with why.
// Says whether it worked.
bool WriteFileOrWarn(const std::string& path, const std::string& text, Messages& messages);

// Writes the settings as read, nothing sent, whole or not at all, in
// k58ta backup's format. Says whether it worked.
bool SaveSettingsFile(const SettingsImage& image, const AdapterId& adapter, const std::string& path,
                      const std::string& date, Messages& messages);

// Reads a file and checks it whole, as k58ta restore does, over the image;
// a file that cannot be read or is unsound is named with what is wrong, and
// nothing is sent.
std::optional<Backup> OpenSettingsFile(const std::string& path, const SettingsImage& image,
                                       Messages& messages);

// Keeps the session's settings as read before something overwrites them,
// with the adapter they came from. When that fails the user is told why and
// asked whether to go on; true to go on. `written`, when given, receives the
// backup's path (empty when none was written).
bool KeepBackupOrAsk(const AutoBackups& backups, const Session& session, BackupReason reason,
                     Messages& messages, std::string* written = nullptr);

inline constexpr const char* kNothingToRestoreText =
    "ファイルの設定はＴＡの設定と同じです。\r何も送信していません。";

// The dialogs a restore of backup writes, as k58ta apply chooses them: those
// that hold a difference from the image, in the main window's order.
std::vector<const SettingsGroup*> DialogsToRestore(const SettingsImage& image,
                                                   const Backup& backup);

// Sends the dialogs of a backup that differ from the session's image, as
// k58ta apply does, each whole through its own writer rows, the adapter busy
// meanwhile; nothing when none differs. `progress` hears before each line
// how many have gone and how many will. Afterwards the image holds what the
// adapter took.
using SendProgress = std::function<void(int sent, int total)>;
RestoreOutcome SendSettingsFile(Session& session, const Backup& backup,
                                const SendProgress& progress);

// After the restore: the command error box where the adapter refused a line,
// otherwise the end, naming what the adapter's firmware lacks.
void ReportSettingsRestore(const RestoreOutcome& outcome, float romVersion, Messages& messages);

}  // namespace k58
