#include "support/ScriptedDevice.h"

#include <algorithm>
#include <cmath>

namespace k58 {

ScriptedDevice::ScriptedDevice(VirtualClock& clock) : clock_(clock) {}

// A failed attempt still counts and still records its path. Queued bytes are left alone, so data
// fed before a reopen can be read after it.
bool ScriptedDevice::Open(const std::string& path) {
  path_ = path;
  ++opens_;
  if (FailOpen || vanished_) {
    open_ = false;
    return false;
  }
  open_ = true;
  deadHandle_ = false;
  speed_ = 9600;  // a device opened anew starts at the system's default
  return true;
}

void ScriptedDevice::Close() {
  open_ = false;
  deadHandle_ = false;
}

bool ScriptedDevice::Prepare() { return open_ && !vanished_ && !FailPrepare; }

bool ScriptedDevice::SetSpeed(int bitsPerSecond) {
  if (!open_ || vanished_ || FailSetSpeed) return false;
  // A driver that cannot take the speed keeps the one it had.
  if (std::find(RefusedSpeeds.begin(), RefusedSpeeds.end(), bitsPerSecond) != RefusedSpeeds.end())
    return false;
  speed_ = bitsPerSecond;
  return true;
}

bool ScriptedDevice::SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) {
  if (!open_ || vanished_ || FailSetWriteTimeouts) return false;
  multiplierMs_ = multiplierMs;
  constantMs_ = constantMs;
  return true;
}

void ScriptedDevice::PurgeReceive() {
  ++purges_;
  // Only what is already in the buffer goes; bytes still on the wire come later.
  const double now = clock_.Elapsed();
  std::erase_if(incoming_, [now](const Arrival& a) { return a.at <= now; });
}

bool ScriptedDevice::ReceivePending() {
  if (!open_ || vanished_) return false;
  lineError_ = false;
  return ByteArrived();
}

bool ScriptedDevice::ByteArrived() const {
  // The queue is sorted by time, so the front byte alone decides.
  return !incoming_.empty() && incoming_.front().at <= clock_.Elapsed();
}

SerialDevice::ReadResult ScriptedDevice::ReadNow(char& byte) {
  // A fault outranks waiting bytes: they stay queued and can be read once it clears.
  if (Broken() || FailReads) return ReadResult::Failed;
  if (!ByteArrived()) return ReadResult::Nothing;
  byte = incoming_.front().byte;
  incoming_.pop_front();
  return ReadResult::Byte;
}

void ScriptedDevice::WaitReadable(int milliseconds) {
  ++waits_;
  if (Broken() || FailReads || ByteArrived()) return;
  // Even a zero wait costs a moment, so a caller that spins shows up in
  // WaitCount instead of hanging the test.
  const double limit = clock_.Elapsed() + std::max(milliseconds, 1) / 1000.0;
  // With a byte due in 0.3 s, a wait of 1000 ms moves the clock 0.3 s; with one due in 2 s it
  // moves the full second.
  if (!incoming_.empty() && incoming_.front().at <= limit) {
    clock_.Advance(incoming_.front().at - clock_.Elapsed());
  } else {
    clock_.Advance(limit - clock_.Elapsed());
  }
}

bool ScriptedDevice::Write(const char* data, std::size_t length, std::size_t& written) {
  written = 0;
  held_ = false;
  writeSizes_.push_back(length);
  if (Broken() || FailWrites) return false;
  if (HoldOutput) {
    // Nothing leaves; the write gives up when its time-out has run.
    clock_.Advance((std::uint64_t{multiplierMs_} * length + constantMs_) / 1000.0);
    held_ = true;
    return false;
  }
  written = std::min(length, AcceptBytes);
  AcceptBytes -= written;
  for (std::size_t i = 0; i < written; ++i) {
    const char c = data[i];
    written_ += c;
    if (c != '\r') {
      partialLine_ += c;
      continue;
    }
    const std::string line = std::move(partialLine_);
    partialLine_.clear();
    lines_.push_back(line);
    lineSpeeds_.push_back(speed_);
    if (responder) Feed(responder(line), ResponseDelaySeconds);
  }
  return true;
}

void ScriptedDevice::Feed(const std::string& bytes, double delaySeconds) {
  const double at = clock_.Elapsed() + std::max(delaySeconds, 0.0);
  // Keep the queue in arrival order; bytes fed for the same moment stay in order.
  auto pos = std::upper_bound(incoming_.begin(), incoming_.end(), at,
                              [](double t, const Arrival& a) { return t < a.at; });
  std::deque<Arrival> add;
  for (char c : bytes) add.push_back({at, c});
  incoming_.insert(pos, add.begin(), add.end());
}

void ScriptedDevice::ClearRecord() {
  written_.clear();
  partialLine_.clear();
  lines_.clear();
  lineSpeeds_.clear();
  writeSizes_.clear();
  purges_ = 0;
  waits_ = 0;
}

}  // namespace k58
