#pragma once

// The adapter's side of a firmware download with one fault at one of the
// answers it owes or may give, and what each fault must lead to: shared by
// the transfer's own matrix and the command line's.
#include <cstddef>
#include <string>

#include "../firmware/TransferRig.h"
#include "FaultLine.h"

namespace k58 {

// Three blocks: 512, 512, 476 bytes.
inline constexpr std::size_t kImageSize = 1500;
inline constexpr std::size_t kBlocks = 3;

// The adapter's side with one fault. Position 0 is its answer to the
// download command, 1 and 2 the silence it keeps after the first and second
// block, 3 its confirmation after the last.
class FaultyDownload : public DownloadDevice {
 public:
  using DownloadDevice::DownloadDevice;

  void Arm(std::size_t position, Fault fault) {
    position_ = position;
    fault_ = fault;
    if (position_ == 0) {
      if (fault_ == Fault::Error) commandAnswer = "AT&#K58\r\r\nERROR\r\n";
      if (fault_ == Fault::Silence) commandAnswer.clear();
      if (fault_ == Fault::Garbled) commandAnswer = "\x85\xff+q\r\n";
      if (fault_ == Fault::Vanished) commandAnswer.clear();
    }
    if (position_ == kBlocks) {
      if (fault_ == Fault::Error) finalAnswer = "\r\nERROR\r\n";
      if (fault_ == Fault::Silence) finalAnswer.clear();
      if (fault_ == Fault::Garbled) finalAnswer = "\x85\xff+q\r\n";
      if (fault_ == Fault::Vanished) finalAnswer.clear();
    }
  }

  bool Write(const char* data, std::size_t length, std::size_t& written) override {
    if (!DownloadDevice::Write(data, length, written)) return false;
    const std::size_t answered = blocks.size();
    // What the adapter does once the line or block at this position is in.
    if (commandAt >= 0 && answered == position_ && !done_) {
      done_ = true;
      const bool betweenBlocks = position_ > 0 && position_ < kBlocks;
      if (fault_ == Fault::Vanished) Vanish();
      if (betweenBlocks && fault_ == Fault::Error) Feed("\r\nERROR\r\n");
      if (betweenBlocks && fault_ == Fault::Garbled) Feed("\x85\xff+q");
    }
    return true;
  }

 private:
  std::size_t position_ = 0;
  Fault fault_ = Fault::Error;
  bool done_ = false;
};

// What a fault at a position must lead to.
struct DownloadOutcome {
  bool updated;
  std::size_t blocks;    // blocks the adapter got
  bool commandErrorBox;  // "ATｺﾏﾝﾄﾞｴﾗｰ" before the outcome box
};

inline DownloadOutcome ExpectedDownload(std::size_t position, Fault fault) {
  if (position == 0) {
    // Whatever the answer, only an ERROR in it stops the transfer.
    if (fault == Fault::Error) return {false, 0, true};
    if (fault == Fault::Vanished) return {false, 0, false};
    return {true, kBlocks, false};
  }
  if (position < kBlocks) {
    // The adapter owes nothing between blocks: silence is its normal state.
    if (fault == Fault::Silence) return {true, kBlocks, false};
    return {false, position, false};
  }
  return {false, kBlocks, false};
}

}  // namespace k58
