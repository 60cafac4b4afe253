#pragma once

namespace k58::cli {

// k58ta's exit codes, which scripts rely on; the manual page and --help list
// them, and cli/Failures.h the kinds of failure behind each.
enum ExitCode {
  kExitOk = 0,
  kExitDifferent = 1,  // diff: the adapter and the backup differ
  kExitUsage = 2,
  kExitNoAdapter = 3,  // the port cannot be opened or no adapter answers on it
  kExitUpdateOnly = 4,
  kExitAdapterError = 5,  // a query or command failed
  kExitFileError = 6,     // a file cannot be read or written (the automatic backup too), or a
                          // backup is unsound
  kExitDeclined = 7,      // the question before a change was answered no; nothing was sent
};

}  // namespace k58::cli
