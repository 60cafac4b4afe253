#pragma once

#include <functional>
#include <string>

#include "cli/Cli.h"
#include "cli/CliOptions.h"
#include "image/SettingsImage.h"
#include "settings/AdapterId.h"
#include "startup/Session.h"

namespace k58::cli {

// What a command needs of the k58ta run that found the adapter: its options,
// its streams, the open session and the run's own ways of reporting.
struct CommandContext {
  const CliOptions& options;
  CliSystem& sys;
  Session& session;
  const AdapterId& adapter;
  std::function<void(const std::string& text)> showProgress;
  std::function<void()> clearProgress;
  // Says message on standard error (or that the line broke) and returns code.
  std::function<int(int code, const std::string& message)> fail;
  // The read-out, with its progress; kExitOk or the failure's exit code.
  std::function<int(SettingsImage& image)> readImage;
};

// The adapter would find `file` unusable before anything is sent: kExitOk,
// or the failure (said) with kExitFileError.
int CheckFirmwareFile(const CliOptions& options, CliSystem& sys);

// k58ta update FILE [--keep-settings]: the automatic backup (from normal
// mode), the transfer as the update window sends it, the wait until the
// adapter answers again, and with --keep-settings the settings the new
// firmware changed written back from that backup and stored.
int RunUpdate(CommandContext& context);

}  // namespace k58::cli
