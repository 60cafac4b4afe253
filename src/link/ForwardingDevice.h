/*
 * Relays each call of the SerialDevice interface to one wrapped device and hands its answer back
 * unchanged. It holds no state but the reference, so whether the line is open, its time-outs and
 * its last error live in the wrapped device alone. A derived class overrides the calls it cares
 * about and inherits the relay for the others.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/SerialDevice.h"

namespace k58 {

// Passes every call on to another device: the base of devices that watch or
// change a few calls and leave the rest to the line underneath.
class ForwardingDevice : public SerialDevice {
 public:
  // Only a reference is kept: inner must outlive this object, and destroying this object does not
  // close it.
  explicit ForwardingDevice(SerialDevice& inner) : inner_(inner) {}

  bool Open(const std::string& path) override { return inner_.Open(path); }
  int LastOpenError() const override { return inner_.LastOpenError(); }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  bool Prepare() override { return inner_.Prepare(); }
  bool SetSpeed(int bitsPerSecond) override { return inner_.SetSpeed(bitsPerSecond); }
  bool SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) override {
    return inner_.SetWriteTimeouts(multiplierMs, constantMs);
  }
  void PurgeReceive() override { inner_.PurgeReceive(); }
  bool ReceivePending() override { return inner_.ReceivePending(); }
  ReadResult ReadNow(char& byte) override { return inner_.ReadNow(byte); }
  void WaitReadable(int milliseconds) override { inner_.WaitReadable(milliseconds); }
  bool Write(const char* data, std::size_t length, std::size_t& written) override {
    return inner_.Write(data, length, written);
  }
  // SerialDevice has a default for this call, so dropping the override would still compile, yet
  // report a pulled cable as present.
  bool Vanished() override { return inner_.Vanished(); }
  bool FixedSpeed() const override { return inner_.FixedSpeed(); }
  bool OutputHeld() const override { return inner_.OutputHeld(); }
  std::string OpenRemark() const override { return inner_.OpenRemark(); }

 private:
  SerialDevice& inner_;
};

}  // namespace k58
