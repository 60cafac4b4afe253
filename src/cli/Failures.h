#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/CliTexts.h"
#include "cli/Document.h"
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

// How a command ended: it went through, or it failed with a kind and words.
// The run that started it turns it, in one place, into the exit status, the
// words on standard error and, with --json, the error document.
class [[nodiscard]] Outcome {
 public:
  // It went through; diff's kExitDifferent is no failure either.
  static Outcome Done(int status = kExitOk);
  static Outcome Failed(Failure kind, std::string message);

  // The command's own document holds the error object already, so no
  // document of the error alone is printed.
  Outcome InDocument() &&;
  // Its words are on standard error already.
  Outcome Told() &&;

  explicit operator bool() const { return !kind_; }
  // Only of an outcome that failed.
  Failure Kind() const { return *kind_; }
  const std::string& Message() const { return message_; }
  int ExitStatus() const;
  // The error object of every failing command's document, {"exitStatus": 5,
  // "kind": "refused", "message": "..."}; null when it went through.
  Json ErrorObject() const;

  // The outcome said as the program ends with it: the words on `err`, the
  // error document on `out` with `json`; returns the exit status.
  int Conclude(bool json, std::ostream& out, std::ostream& err) const;

 private:
  std::optional<Failure> kind_;
  std::string message_;
  int status_ = kExitOk;
  bool inDocument_ = false;
  bool told_ = false;
};

}  // namespace k58::cli
