#pragma once

#include <cstddef>

#include "link/ForwardingDevice.h"

namespace k58::bench {

// Counts the bytes that pass the line in each direction, for the line time
// of a measured exchange.
class CountingDevice final : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;
  ReadResult ReadNow(char& byte) override {
    ReadResult r = ForwardingDevice::ReadNow(byte);
    if (r == ReadResult::Byte) ++received;
    return r;
  }
  bool Write(const char* data, std::size_t length, std::size_t& written) override {
    bool ok = ForwardingDevice::Write(data, length, written);
    sent += written;
    return ok;
  }

  std::size_t sent = 0;
  std::size_t received = 0;
};

}  // namespace k58::bench
