#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/SerialDevice.h"

namespace k58::bench {

// Counts the bytes that pass the line in each direction, for the line time
// of a measured exchange.
class CountingDevice final : public SerialDevice {
 public:
  explicit CountingDevice(SerialDevice& inner) : inner_(inner) {}
  bool Open(const std::string& path) override { return inner_.Open(path); }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  bool Prepare() override { return inner_.Prepare(); }
  bool SetSpeed(int bps) override { return inner_.SetSpeed(bps); }
  bool SetWriteTimeouts(std::uint32_t m, std::uint32_t c) override {
    return inner_.SetWriteTimeouts(m, c);
  }
  void PurgeReceive() override { inner_.PurgeReceive(); }
  bool ReceivePending() override { return inner_.ReceivePending(); }
  ReadResult ReadNow(char& byte) override {
    ReadResult r = inner_.ReadNow(byte);
    if (r == ReadResult::Byte) ++received;
    return r;
  }
  void WaitReadable(int ms) override { inner_.WaitReadable(ms); }
  bool Write(const char* data, std::size_t length, std::size_t& written) override {
    bool ok = inner_.Write(data, length, written);
    sent += written;
    return ok;
  }

  std::size_t sent = 0;
  std::size_t received = 0;

 private:
  SerialDevice& inner_;
};

}  // namespace k58::bench
