#include "firmware/FirmwareTransfer.h"

#include <algorithm>
#include <cstdint>

#include "firmware/FirmwareFile.h"
#include "firmware/Sha256.h"

namespace k58 {
namespace {

constexpr const char* kDownloadCommand = "AT&#K58\r";
constexpr int kAnswerSilenceSeconds = 1;
// Writes wait as long as the adapter's flow control holds them back.
constexpr std::int32_t kBlockWriteMultiplierMs = 100000;
constexpr std::int32_t kBlockWriteConstantMs = 2147483647;

// The file goes whole into memory before the adapter hears anything, so an
// unreadable file never leaves it waiting in download mode.
bool ReadImage(SerialPort& port, const std::string& path, TransferView& view, std::string& image,
               std::string& why) {
  view.ShowStatus(kReadingStatus, false);
  port.Events().RunPendingEvents();
  const bool read = ReadFirmwareFile(path, image, &why);
  port.Events().RunPendingEvents();
  return read;
}

// Puts the adapter into download mode; false after the error box.
bool EnterDownloadMode(AtLink& link, Messages& messages, std::string& answer,
                       TransferReport& report) {
  report.stage = TransferReport::Stage::Command;
  if (!link.Port().WriteLine(kDownloadCommand)) {
    report.failure = CommandFailure::LineLost;
    messages.Show(StandardBox::AtCommandError);
    return false;
  }
  // Its answer ends with a second of silence.
  answer = link.CollectAnswer(kAnswerSilenceSeconds);
  // Any other answer, none included, lets the transfer go on.
  if (answer.find("ERROR") != std::string::npos) {
    report.failure = CommandFailure::Refused;
    messages.Show(StandardBox::AtCommandError);
    return false;
  }
  return true;
}

// The adapter answers nothing between blocks: any byte from it is a failure.
bool SendBlocks(SerialPort& port, const std::string& image, TransferView& view,
                TransferReport& report) {
  report.stage = TransferReport::Stage::Blocks;
  for (std::size_t offset = 0; offset < image.size(); offset += kFirmwareBlockSize) {
    if (port.ReceivePending()) {
      report.failure = CommandFailure::Unexpected;
      return false;
    }
    view.ShowPercent(PercentText(offset + 1, image.size()));
    const std::size_t length = std::min(kFirmwareBlockSize, image.size() - offset);
    if (!port.WriteBlock(image.substr(offset, length))) {
      // Flow control holds a block back without end: only a broken line fails it.
      report.failure = port.LineFailed() ? CommandFailure::LineLost : CommandFailure::NoAnswer;
      return false;
    }
    report.bytesSent += length;
  }
  return true;
}

// Why the confirmation did not come: the adapter's error code, the line, or
// nothing within the ten seconds.
CommandFailure ConfirmationFailure(const SerialPort& port, const std::string& answer) {
  if (port.LineFailed()) return CommandFailure::LineLost;
  if (answer.ends_with("\r\nERROR\r\n") || answer.ends_with("\r\n4\r"))
    return CommandFailure::Refused;
  return CommandFailure::NoAnswer;
}

}  // namespace

std::string TransferResult(const TransferReport& report) {
  if (report.stage == TransferReport::Stage::None) return "ok";
  if (report.stage == TransferReport::Stage::File) return "file";
  switch (report.failure) {
    case CommandFailure::NoAnswer:
      return "noAnswer";
    case CommandFailure::Unexpected:
      return "unexpectedAnswer";
    case CommandFailure::LineLost:
    case CommandFailure::Held:
      return "lineLost";
    default:
      return "refused";
  }
}

std::string SecondsLeftText(int seconds) {
  return "送信開始まで あと " + std::to_string(seconds) + " 秒";
}

std::string PercentText(std::size_t blockStart, std::size_t fileSize) {
  // Exact in integers; an image held in memory is far from overflowing them.
  const std::size_t percent = fileSize == 0 ? 0 : blockStart * 100 / fileSize;
  return " " + std::to_string(percent);
}

bool RunFirmwareTransfer(Session& session, Messages& messages, const std::string& path,
                         TransferView& view, TransferReport* toldReport) {
  TransferReport unused;
  TransferReport& report = toldReport ? *toldReport : unused;
  report = TransferReport{};
  SerialPort& port = session.port;
  std::string image;
  if (!ReadImage(port, path, view, image, report.fileFault)) {
    report.stage = TransferReport::Stage::File;
    messages.Show(StandardBox::FileReadError);
    return false;
  }
  report.fileSize = image.size();
  report.sha256 = Sha256Hex(image);
  std::string answer;
  if (!EnterDownloadMode(session.link, messages, answer, report)) return false;
  port.StartTimer();
  // Second by second on the port's own clock, so that a person sees the
  // wait run down.
  for (int elapsed = port.ElapsedSeconds(); elapsed < kDownloadModeSeconds;
       elapsed = port.ElapsedSeconds()) {
    view.ShowSecondsLeft(kDownloadModeSeconds - elapsed);
    port.PauseUntilElapsed(elapsed + 1);
  }

  view.ShowStatus(kSendingStatus, true);
  // Its outcome is not looked at: a port it had to close fails the first block.
  port.SetWriteTimeouts(kBlockWriteMultiplierMs, kBlockWriteConstantMs);
  port.PurgeReceive();
  session.AdapterMode = kUpdateIncomplete;
  if (!SendBlocks(port, image, view, report)) return false;
  // The confirmation extends the answer to the download command.
  report.stage = TransferReport::Stage::Confirmation;
  if (!session.link.ReadResponse(answer)) {
    report.failure = ConfirmationFailure(port, answer);
    return false;
  }
  report.stage = TransferReport::Stage::None;
  session.AdapterMode = kNormal;
  return true;
}

}  // namespace k58
