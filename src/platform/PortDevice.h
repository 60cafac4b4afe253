#pragma once

#include <cstdint>
#include <string>

#include "link/SerialDevice.h"
#include "platform/NetDevice.h"
#include "platform/TermiosDevice.h"

namespace k58 {

// The line a device name stands for: a port server's port for a network
// address (rfc2217://, tcp://), a local serial line for a path. Both keep
// their deadlines on the clock given (the system's unless told).
class PortDevice final : public SerialDevice {
 public:
  explicit PortDevice(Clock& clock = SystemClock::Shared()) : termios_(clock), net_(clock) {}
  explicit PortDevice(NetDevice::Timeouts timeouts, Clock& clock = SystemClock::Shared())
      : termios_(clock), net_(timeouts, clock) {}

  bool Open(const std::string& path) override;
  int LastOpenError() const override { return active_->LastOpenError(); }
  void Close() override { active_->Close(); }
  bool IsOpen() const override { return active_->IsOpen(); }
  bool Prepare() override { return active_->Prepare(); }
  bool SetSpeed(int bitsPerSecond) override { return active_->SetSpeed(bitsPerSecond); }
  bool SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) override {
    return active_->SetWriteTimeouts(multiplierMs, constantMs);
  }
  void PurgeReceive() override { active_->PurgeReceive(); }
  bool ReceivePending() override { return active_->ReceivePending(); }
  ReadResult ReadNow(char& byte) override { return active_->ReadNow(byte); }
  void WaitReadable(int milliseconds) override { active_->WaitReadable(milliseconds); }
  bool Write(const char* data, std::size_t length, std::size_t& written) override {
    return active_->Write(data, length, written);
  }
  bool Vanished() override { return active_->Vanished(); }
  bool FixedSpeed() const override { return active_->FixedSpeed(); }
  bool OutputHeld() const override { return active_->OutputHeld(); }
  std::string OpenRemark() const override { return active_->OpenRemark(); }

 private:
  TermiosDevice termios_;
  NetDevice net_;
  // Points at one of the two members above and is never null, so calls made before the first Open
  // go to the termios device.
  SerialDevice* active_ = &termios_;
};

}  // namespace k58
