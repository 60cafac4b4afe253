/*
 * Closes the old line before the path's form picks the device to open.
 */
#include "platform/PortDevice.h"

#include "platform/NetAddress.h"

namespace k58 {

bool PortDevice::Open(const std::string& path) {
  active_->Close();
  active_ = LooksLikeNetAddress(path) ? static_cast<SerialDevice*>(&net_) : &termios_;
  return active_->Open(path);
}

}  // namespace k58
