#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "../startup/TempDir.h"
#include "image/Session.h"
#include "support/HookEventPump.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"
#include "firmware/FirmwareTransfer.h"

namespace k58 {

// The adapter's side of a download, scripted: it answers "AT&#K58", records
// every block with the virtual time it was written, and confirms once the
// whole image is in. A byte can be made to arrive right after a given block.
class DownloadDevice : public ScriptedDevice {
 public:
  explicit DownloadDevice(VirtualClock& clock) : ScriptedDevice(clock), clock_(clock) {}

  std::string commandAnswer = "AT&#K58\r\r\nOK\r\n";
  std::string finalAnswer = "\r\nOK\r\n";
  double finalDelaySeconds = 0.5;
  std::size_t imageSize = 0;
  int noiseAfterBlock = 0;  // 0: none; n: a byte arrives right after block n

  struct Block {
    std::string bytes;
    double at;
  };
  std::vector<Block> blocks;
  double commandAt = -1;  // when the download command was complete

  bool Write(const char* data, std::size_t length, std::size_t& written) override {
    if (!ScriptedDevice::Write(data, length, written)) return false;
    if (commandAt < 0) {
      if (std::string_view(Written()).ends_with("AT&#K58\r")) CommandArrived();
      return true;
    }
    blocks.push_back({std::string(data, written), clock_.Elapsed()});
    received_ += written;
    if (noiseAfterBlock == static_cast<int>(blocks.size())) Feed("*");
    if (received_ == imageSize && imageSize != 0) Feed(finalAnswer, finalDelaySeconds);
    return true;
  }

 private:
  void CommandArrived() {
    commandAt = clock_.Elapsed();
    Feed(commandAnswer, 0.1);
    // With nothing to send the confirmation is owed right after the wait.
    if (imageSize == 0) Feed(finalAnswer, 20.0);
  }

  VirtualClock& clock_;
  std::size_t received_ = 0;
};

// Records what the transfer window would show.
struct RecordingView : TransferView {
  std::vector<std::pair<std::string, bool>> statuses;
  std::vector<std::string> percents;
  void ShowStatus(const std::string& status, bool percentVisible) override {
    statuses.emplace_back(status, percentVisible);
  }
  void ShowPercent(const std::string& percent) override { percents.push_back(percent); }
  // The countdown of the adapter's wait, with the virtual time of each.
  VirtualClock* clock = nullptr;
  std::vector<std::pair<int, double>> secondsLeft;
  void ShowSecondsLeft(int seconds) override {
    secondsLeft.emplace_back(seconds, clock ? clock->Elapsed() : 0.0);
  }
};

// A connected session in normal mode whose adapter takes firmware; Device
// is a DownloadDevice that may misbehave.
template <class Device>
struct TransferRigWith {
  TransferRigWith() {
    device.Open("/dev/test");
    device.SetSpeed(230400);
    session.AdapterMode = kNormal;
    session.link.EchoOn = true;
    session.link.VerboseCodes = true;
    view.clock = &clock;
  }

  // Writes an image of size bytes to a file; every byte value occurs.
  std::string ImageFile(std::size_t size) {
    image.clear();
    for (std::size_t i = 0; i < size; ++i) image += static_cast<char>((i * 7 + i / 256) % 256);
    const std::string path = dir.File("FW.BIN");
    TempDir::Write(path, image);
    device.imageSize = size;
    return path;
  }

  bool Run(const std::string& path, TransferReport* report = nullptr) {
    return RunFirmwareTransfer(session, messages, path, view, report);
  }

  std::string Sent() const {
    std::string all;
    for (const auto& b : device.blocks) all += b.bytes;
    return all;
  }

  TempDir dir;
  std::string image;
  VirtualClock clock;
  Device device{clock};
  HookEventPump events;
  Session session{device, clock, events};
  RecordingMessages messages;
  RecordingView view;
};

using TransferRig = TransferRigWith<DownloadDevice>;

}  // namespace k58
