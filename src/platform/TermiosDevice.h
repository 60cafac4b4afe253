#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/Clock.h"
#include "link/SerialDevice.h"
#include "platform/SystemClock.h"

namespace k58 {

// A serial line (or the slave side of a pty) through POSIX termios. Reads
// never block; waits sleep in poll(), on the clock it is given.
class TermiosDevice final : public SerialDevice {
 public:
  explicit TermiosDevice(Clock& clock = SystemClock::Shared()) : clock_(clock) {}
  ~TermiosDevice() override;
  TermiosDevice(const TermiosDevice&) = delete;
  TermiosDevice& operator=(const TermiosDevice&) = delete;

  bool Open(const std::string& path) override;
  int LastOpenError() const override { return openError_; }
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  bool Prepare() override;
  bool SetSpeed(int bitsPerSecond) override;
  bool SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) override;
  void PurgeReceive() override;
  bool ReceivePending() override;
  ReadResult ReadNow(char& byte) override;
  void WaitReadable(int milliseconds) override;
  bool Write(const char* data, std::size_t length, std::size_t& written) override;
  bool Vanished() override;
  bool OutputHeld() const override { return held_; }

  int Descriptor() const { return fd_; }

 private:
  bool HungUp() const;
  // Waits until the output queue is empty or the deadline passes; returns how
  // many bytes are still queued.
  std::size_t Drain(Clock::SteadyTime deadline);
  // Notes errno when it says the device itself is gone.
  void NoteError(int error);

  Clock& clock_;
  int fd_ = -1;
  bool gone_ = false;
  bool held_ = false;
  int openError_ = 0;
  std::uint32_t multiplierMs_ = 0;
  std::uint32_t constantMs_ = 1500;
};

}  // namespace k58
