#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image/Messages.h"
#include "image/Session.h"
#include "settings/AutoBackups.h"
#include "firmware/FirmwareTransfer.h"

namespace k58 {

inline constexpr const char* kDefaultUpdatePattern = "*.BIN";

inline constexpr const char* kConfirmUpdateTitle = "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ実行の確認";
inline constexpr const char* kConfirmUpdateText = "本当に実行してよろしいですか？";
inline constexpr const char* kUpdateDoneTitle = "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ終了";
inline constexpr const char* kUpdateDoneText =
    "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟが終了しました。\r"
    "設定ﾕｰﾃｨﾘﾃｨを終了します。";
inline constexpr const char* kUpdateFailedTitle = "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ失敗";
inline constexpr const char* kUpdateFailedText =
    "ﾊﾞｰｼﾞｮﾝｱｯﾌﾟに失敗しました。\r"
    "設定ﾕｰﾃｨﾘﾃｨを終了します。";
// A file that cannot serve is refused with its reason before anything else.
inline constexpr const char* kUnusableFirmwareText =
    "バージョンアップファイルとして使用できません。";

// The confirmation's text: which file, how large, and the firmware the
// adapter runs now (0.00: its last update did not finish), then the question.
// A size that cannot be known is said to be unknown.
std::string ConfirmUpdateText(const std::string& path, float romVersion);

// The file pattern box keeps wildcards but no character that would make the
// pattern a path or a list. Deletes them all from text; when something went
// and the caret stood after the first position, it moves one back. caret
// counts UTF-16 units, as the text box does. True when text changed.
bool FilterPatternText(std::u16string& text, int& caret);

// The chosen file's full path: the folder, a "/" unless it ends with one, and
// the file name.
std::string ChosenPath(const std::string& folder, const std::string& fileName);

// The index of the root that holds path (the longest one that is path itself
// or one of its parents); 0 when none does.
std::size_t RootOf(const std::string& path, const std::vector<std::string>& roots);

// "バージョンアップ開始": refuses a file that cannot be sent (missing,
// unreadable, not a regular file, too large, empty) with its reason, asks for
// confirmation, keeps the settings as read (from normal mode; an unfinished
// update has none), runs the transfer, reports its outcome and leaves
// AdapterMode at 2. True when a transfer ran, after which the program has to
// end; false when there was nothing to do (no file chosen, the file refused,
// the question cancelled, or no going on without the backup). A transfer that
// ran is recorded in the update history beside the backups, with how it
// ended as runTransfer reports it.
using RunTransfer = std::function<bool(TransferReport& report)>;
bool StartUpdate(Session& session, Messages& messages, const AutoBackups& backups,
                 const std::string& chosenPath, const RunTransfer& runTransfer);

}  // namespace k58
