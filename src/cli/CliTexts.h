#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "language/Language.h"
#include "platform/OpenFailure.h"
#include "settings/BackupFile.h"

namespace k58::cli {

using k58::Language;

// "1.60": the version k58ta --version names, the package's.
inline constexpr const char* kProgramVersion = K58_VERSION;

// Japanese when the locale's messages category says so (LC_ALL, then
// LC_MESSAGES, then LANG, as the C library looks them up), else English.
Language LanguageFromEnvironment();

enum class Msg {
  Usage,
  SeeHelp,
  UnknownArgument,
  MissingValue,
  BadValue,
  NoCommand,
  BadSpeed,
  YesWithoutClear,
  PortAndDevice,
  BadAddress,
  LineFailed,
  PortName,
  CannotOpen,
  NoAdapter,
  NoAdapterAtSpeed,
  NoAdapterAtServerSpeed,
  Chatter,
  SpeedRefused,
  NoSpeed,
  SpeedsRefused,
  CannotRunAt,
  ServerRefusedSpeeds,
  Held,
  VanishedInSearch,
  SearchingAtServerSpeed,
  UpdateOnly,
  ReadOutFailed,
  ReadOutRefused,
  ReadOutNoAnswer,
  ReadOutUnexpected,
  CommandRefused,
  CommandNoAnswer,
  CommandUnexpected,
  CommandLostBefore,
  CommandLostAfter,
  CommandHeld,
  CannotRead,
  CannotWrite,
  FileFault,
  Searching,
  Reading,
  Writing,
  ShowHeader,
  NotInFirmware,
  BackupWritten,
  BackupWarning,
  RestoreFile,
  RestoreGroup,
  RestoreSkipped,
  RestoreNotReached,
  RestoreFailedAt,
  RestoreDone,
  RestoreDryRun,
  RestoreNoDialog,
  RestoreStoreHint,
  AutoBackupWritten,
  AutoBackupFailed,
  AutoBackupWrittenReset,
  AutoBackupFailedReset,
  ApplyNothing,
  ApplyLeftAlone,
  ApplyNotStored,
  ApplyStored,
  AskReset,
  AskClearCharges,
  AskClearLog,
  AskUpdate,
  NeedsYes,
  NotConfirmed,
  ResetLostAdapter,
  ResetDone,
  ResetBackupIs,
  ChargesCleared,
  LogCleared,
  ClearedBefore,
  ClearedAfter,
  ClearStopped,
  ClearedNothing,
  TheLog,
  BackupsHeader,
  BackupsNone,
  BackupsUnrecorded,
  ReasonDefaults,
  ReasonUpdate,
  ReasonRestore,
  DiffHeader,
  DiffSame,
  DiffCount,
  DiffNotInFile,
  DiffFirmwareLacks,
  Stored,
  ChargesLast,
  ChargesAccumulated,
  ChargesTotal,
  Yen,
  Version,
  ProductName,
};

// The text of a message with {0}, {1}, ... replaced by the arguments.
std::string Text(Language language, Msg message, std::initializer_list<std::string_view> args = {});

// Why the search on `where` found no adapter (IdentifyAtAnySpeed's why and
// the speeds the line would not take), for a line of its own: a network
// address or a path, at a fixed speed or not.
std::string SearchFailureText(Language language, PortProblem why, const std::vector<int>& refused,
                              std::string_view where, bool network, bool fixedSpeed);

// The port names of the charges, "ＴＥＬ１ポート" etc. by port number.
std::string PortName(Language language, int port);

}  // namespace k58::cli
