#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "cli/CliTexts.h"
#include "cli/ExitCodes.h"
#include "link/CommandSender.h"

// Why a k58ta command failed, as a script reads it: a closed set of kinds,
// each with its exit status, named in the error document of --json.
namespace k58::cli {

enum class Failure {
  Usage,             // 2: the command line is wrong
  Port,              // 3: the port cannot be opened
  NoAdapter,         // 3: the port opened, but no adapter answers on it
  UpdateIncomplete,  // 4: the adapter's last firmware update did not finish
  Refused,           // 5: the adapter answered a command with its error code
  NoAnswer,          // 5: a command went out and no answer came in time
  UnexpectedAnswer,  // 5: an answer came that is not framed as the adapter frames it
  LineLost,          // 5: the line failed (cable pulled, connection closed)
  File,              // 6: a file cannot be read or written, or a backup is unsound
  Backup,            // 6: the automatic backup before a restore cannot be kept
  Declined,          // 7: the question before a change was answered no
};

int ExitStatus(Failure failure);
// "noAdapter", "lineLost", ...
std::string_view FailureName(Failure failure);

// The kind of a failed adapter command; a sender that says nothing of why
// counts as refused.
Failure FailureOf(CommandFailure failure);

// What went wrong with `command`, in the user's words: the adapter refused
// it, no answer came, the answer was not the adapter's, or the line on
// `where` was lost before or after it went out.
std::string CommandFailedText(Language language, CommandFailure failure, bool wentOut,
                              std::string_view command, std::string_view where);

// {"exitStatus": 5, "kind": "refused", "message": "..."}: the error object of
// every failing command's document.
nlohmann::ordered_json ErrorObject(Failure failure, const std::string& message);
// A command's document as printed: what the adapter or a file held need not
// be UTF-8, and is replaced rather than refused.
std::string DocumentText(const nlohmann::ordered_json& document);
// {"error": ErrorObject}, the whole document of a command that fails before
// it has anything else to say.
std::string ErrorJson(Failure failure, const std::string& message);

}  // namespace k58::cli
