/*
 * Turns a failure into an exit status, a name for scripts and words for the user. FailureOf
 * narrows what the sender reports to a Failure, and kRows gives that kind its status and name. An
 * Outcome carries the result upward and may be marked with InDocument or Told on the way; Conclude
 * then prints what those marks leave to say and returns the status.
 */
#include "cli/Failures.h"

namespace k58::cli {
namespace {

struct FailureRow {
  Failure failure;
  int exitStatus;
  std::string_view name;
};

// Usage stays first because RowOf falls back to row 0: a new Failure without a row here would be
// reported as "usage" with exit status 2.
constexpr FailureRow kRows[] = {
    {Failure::Usage, kExitUsage, "usage"},
    {Failure::Port, kExitNoAdapter, "port"},
    {Failure::NoAdapter, kExitNoAdapter, "noAdapter"},
    {Failure::UpdateIncomplete, kExitUpdateOnly, "updateIncomplete"},
    {Failure::Refused, kExitAdapterError, "refused"},
    {Failure::NoAnswer, kExitAdapterError, "noAnswer"},
    {Failure::UnexpectedAnswer, kExitAdapterError, "unexpectedAnswer"},
    {Failure::LineLost, kExitAdapterError, "lineLost"},
    {Failure::File, kExitFileError, "file"},
    {Failure::Backup, kExitFileError, "backup"},
    {Failure::Declined, kExitDeclined, "declined"},
};

const FailureRow& RowOf(Failure failure) {
  for (const FailureRow& row : kRows) {
    if (row.failure == failure) return row;
  }
  return kRows[0];
}

}  // namespace

int ExitStatus(Failure failure) { return RowOf(failure).exitStatus; }

std::string_view FailureName(Failure failure) { return RowOf(failure).name; }

Failure FailureOf(CommandFailure failure) {
  switch (failure) {
    case CommandFailure::NoAnswer:
      return Failure::NoAnswer;
    case CommandFailure::Unexpected:
      return Failure::UnexpectedAnswer;
    case CommandFailure::LineLost:
    case CommandFailure::Held:
      return Failure::LineLost;
    default:
      return Failure::Refused;
  }
}

std::string CommandFailedText(Language language, CommandFailure failure, bool wentOut,
                              std::string_view command, std::string_view where) {
  // Tested before the switch because FailureOf folds Held into LineLost, and its own words would
  // be lost there.
  if (failure == CommandFailure::Held) return Text(language, Msg::CommandHeld, {command, where});
  switch (FailureOf(failure)) {
    case Failure::NoAnswer:
      return Text(language, Msg::CommandNoAnswer, {command});
    case Failure::UnexpectedAnswer:
      return Text(language, Msg::CommandUnexpected, {command});
    case Failure::LineLost:
      // A command that went out may have taken effect although no answer came, so the user is told
      // which case it was.
      return Text(language, wentOut ? Msg::CommandLostAfter : Msg::CommandLostBefore,
                  {command, where});
    default:
      return Text(language, Msg::CommandRefused, {command});
  }
}

// No kind is set, so Done(kExitDifferent) still tests as true although its status is 1.
Outcome Outcome::Done(int status) {
  Outcome done;
  done.status_ = status;
  return done;
}

Outcome Outcome::Failed(Failure kind, std::string message) {
  // Words that end a line on standard error end no line in a document.
  while (!message.empty() && message.back() == '\n') message.pop_back();
  Outcome failed;
  failed.kind_ = kind;
  failed.message_ = std::move(message);
  failed.status_ = cli::ExitStatus(kind);
  return failed;
}

Outcome Outcome::InDocument() && {
  inDocument_ = true;
  return std::move(*this);
}

Outcome Outcome::Told() && {
  told_ = true;
  return std::move(*this);
}

int Outcome::ExitStatus() const { return status_; }

Json Outcome::ErrorObject() const {
  if (!kind_) return Json();
  return {{"exitStatus", status_}, {"kind", std::string(FailureName(*kind_))}, {"message", message_}};
}

int Outcome::Conclude(bool json, std::ostream& out, std::ostream& err) const {
  if (!kind_) return status_;
  // Each mark silences one channel: a Told outcome still puts its error document on out with json.
  if (!told_) err << "k58ta: " << message_ << "\n";
  // A message may quote what the adapter or a file held: replaced, not refused.
  if (json && !inDocument_) out << DocumentText({{"error", ErrorObject()}});
  return status_;
}

}  // namespace k58::cli
