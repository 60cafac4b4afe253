#pragma once

#include <cstddef>
#include <string>

#include "image/Messages.h"
#include "image/Session.h"
#include "link/CommandSender.h"

namespace k58 {

inline constexpr const char* kReadingStatus = "ファイル読み込み中．．．";
inline constexpr const char* kSendingStatus = "バージョンアップ実行中．．．";
inline constexpr std::size_t kFirmwareBlockSize = 512;
// The adapter needs this long after its answer to "AT&#K58" before the data.
inline constexpr int kDownloadModeSeconds = 15;

// What the transfer window shows while the transfer runs.
class TransferView {
 public:
  virtual ~TransferView() = default;
  // The status line; the percentage and its unit are visible only while
  // blocks are sent.
  virtual void ShowStatus(const std::string& status, bool percentVisible) = 0;
  virtual void ShowPercent(const std::string& percent) = 0;
  // During the adapter's 15 seconds, once a second: how many are left until
  // the first block (15 down to 1).
  virtual void ShowSecondsLeft(int /*seconds*/) {}
};

// "送信開始まで あと 15 秒": the adapter's wait as the window counts it down.
std::string SecondsLeftText(int seconds);

// The percentage announced before the block that starts at byte blockStart
// (counted from 1): the whole part of blockStart / fileSize × 100, after one
// blank. The first block of a longer file shows " 0"; " 100" only for a last
// block of one byte.
std::string PercentText(std::size_t blockStart, std::size_t fileSize);

// Where a transfer stopped and why, for a report to a script; the window
// judges by the result alone.
struct TransferReport {
  enum class Stage {
    None,          // the adapter confirmed the whole file
    File,          // the file could not be read whole; nothing was sent
    Command,       // the download command failed: no data went out
    Blocks,        // a block failed or the adapter spoke between blocks
    Confirmation,  // every block went out; no confirmation came in time
  };
  Stage stage = Stage::None;
  CommandFailure failure = CommandFailure::None;
  std::size_t fileSize = 0;
  std::size_t bytesSent = 0;  // of the file: the blocks written whole
  std::string fileFault;      // Stage::File: why, in English
  std::string sha256;         // of the file as read for the transfer; empty until then
};

// How a transfer ended, as the update history names it: "ok", "file", or the
// kind of the failure ("refused", "noAnswer", "unexpectedAnswer", "lineLost").
std::string TransferResult(const TransferReport& report);

// Sends the update file at path to the adapter: reads it whole, puts the
// adapter into download mode, waits the adapter's 15 seconds, sends the file
// in 512-byte blocks and waits for the adapter's confirmation. Shows the file
// and command error boxes itself. True (the update succeeded) only when the
// adapter confirmed the whole file; AdapterMode is then 1, and 2 from the
// first block until then.
bool RunFirmwareTransfer(Session& session, Messages& messages, const std::string& path,
                         TransferView& view, TransferReport* report = nullptr);

}  // namespace k58
