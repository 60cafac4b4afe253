#include "update/FirmwareTransfer.h"

#include <algorithm>
#include <cstdint>

#include "update/FirmwareFile.h"

namespace k58 {
namespace {

constexpr const char* kDownloadCommand = "AT&#K58\r";
constexpr int kAnswerSilenceSeconds = 1;
// Writes wait as long as the adapter's flow control holds them back.
constexpr std::int32_t kBlockWriteMultiplierMs = 100000;
constexpr std::int32_t kBlockWriteConstantMs = 2147483647;

// The file goes whole into memory before the adapter hears anything, so an
// unreadable file never leaves it waiting in download mode.
bool ReadImage(SerialPort& port, const std::string& path, TransferView& view, std::string& image) {
  view.ShowStatus(kReadingStatus, false);
  port.Events().RunPendingEvents();
  const bool read = ReadFirmwareFile(path, image);
  port.Events().RunPendingEvents();
  return read;
}

// Puts the adapter into download mode; false after the error box.
bool EnterDownloadMode(AtLink& link, Messages& messages, std::string& answer) {
  if (!link.Port().WriteLine(kDownloadCommand)) {
    messages.Show(StandardBox::AtCommandError);
    return false;
  }
  // Its answer ends with a second of silence.
  answer = link.CollectAnswer(kAnswerSilenceSeconds);
  // Any other answer, none included, lets the transfer go on.
  if (answer.find("ERROR") != std::string::npos) {
    messages.Show(StandardBox::AtCommandError);
    return false;
  }
  return true;
}

// The adapter answers nothing between blocks: any byte from it is a failure.
bool SendBlocks(SerialPort& port, const std::string& image, TransferView& view) {
  for (std::size_t offset = 0; offset < image.size(); offset += kFirmwareBlockSize) {
    if (port.ReceivePending()) return false;
    view.ShowPercent(PercentText(offset + 1, image.size()));
    const std::size_t length = std::min(kFirmwareBlockSize, image.size() - offset);
    if (!port.WriteBlock(image.substr(offset, length))) return false;
  }
  return true;
}

}  // namespace

std::string PercentText(std::size_t blockStart, std::size_t fileSize) {
  // Exact in integers; an image held in memory is far from overflowing them.
  const std::size_t percent = fileSize == 0 ? 0 : blockStart * 100 / fileSize;
  return " " + std::to_string(percent);
}

bool RunFirmwareTransfer(Session& session, Messages& messages, const std::string& path,
                         TransferView& view) {
  SerialPort& port = session.port;
  std::string image;
  if (!ReadImage(port, path, view, image)) {
    messages.Show(StandardBox::FileReadError);
    return false;
  }
  std::string answer;
  if (!EnterDownloadMode(session.link, messages, answer)) return false;
  port.StartTimer();
  port.PauseUntilElapsed(kDownloadModeSeconds);

  view.ShowStatus(kSendingStatus, true);
  // Its outcome is not looked at: a port it had to close fails the first block.
  port.SetWriteTimeouts(kBlockWriteMultiplierMs, kBlockWriteConstantMs);
  port.PurgeReceive();
  session.AdapterMode = kUpdateIncomplete;
  if (!SendBlocks(port, image, view)) return false;
  // The confirmation extends the answer to the download command.
  if (!session.link.ReadResponse(answer)) return false;
  session.AdapterMode = kNormal;
  return true;
}

}  // namespace k58
