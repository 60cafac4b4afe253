#include "cli/Failures.h"

namespace k58::cli {
namespace {

struct FailureRow {
  Failure failure;
  int exitStatus;
  std::string_view name;
};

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
  if (failure == CommandFailure::Held) return Text(language, Msg::CommandHeld, {command, where});
  switch (FailureOf(failure)) {
    case Failure::NoAnswer:
      return Text(language, Msg::CommandNoAnswer, {command});
    case Failure::UnexpectedAnswer:
      return Text(language, Msg::CommandUnexpected, {command});
    case Failure::LineLost:
      return Text(language, wentOut ? Msg::CommandLostAfter : Msg::CommandLostBefore,
                  {command, where});
    default:
      return Text(language, Msg::CommandRefused, {command});
  }
}

nlohmann::ordered_json ErrorObject(Failure failure, const std::string& message) {
  return {{"exitStatus", ExitStatus(failure)},
          {"kind", std::string(FailureName(failure))},
          {"message", message}};
}

std::string DocumentText(const nlohmann::ordered_json& document) {
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string ErrorJson(Failure failure, const std::string& message) {
  // A message may quote what the adapter or a file held: replaced, not refused.
  return DocumentText({{"error", ErrorObject(failure, message)}});
}

}  // namespace k58::cli
