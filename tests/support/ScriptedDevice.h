#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "link/SerialDevice.h"
#include "support/VirtualClock.h"

namespace k58 {

// An in-memory serial line whose far end is a script. Time passes only on the
// VirtualClock: WaitReadable moves it on to the next arrival (or by the whole
// wait), so a ten-second silence costs no real time.
class ScriptedDevice : public k58::SerialDevice {
 public:
  // Called with every CR-ended line written (without its CR); what it returns
  // arrives ResponseDelaySeconds later.
  using Responder = std::function<std::string(const std::string& line)>;

  explicit ScriptedDevice(VirtualClock& clock);

  // SerialDevice
  bool Open(const std::string& path) override;
  int LastOpenError() const override { return open_ ? 0 : OpenErrno; }
  void Close() override;
  bool IsOpen() const override { return open_; }
  bool Prepare() override;
  bool SetSpeed(int bitsPerSecond) override;
  bool SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) override;
  void PurgeReceive() override;
  bool ReceivePending() override;
  ReadResult ReadNow(char& byte) override;
  void WaitReadable(int milliseconds) override;
  bool Write(const char* data, std::size_t length, std::size_t& written) override;
  bool OutputHeld() const override { return held_; }

  // The far end.
  Responder responder;
  double ResponseDelaySeconds = 0.0;
  // Queues bytes that arrive delaySeconds of virtual time from now.
  void Feed(const std::string& bytes, double delaySeconds = 0.0);
  // The cable is pulled: every later read and write fails, and the device
  // does not open.
  void Vanish() { vanished_ = true; }
  // The cable is plugged in again: the device opens anew; a handle held
  // since before stays dead, as a real one does.
  void PlugIn() {
    vanished_ = false;
    deadHandle_ = open_;
  }
  bool Vanished() override { return open_ && (vanished_ || deadHandle_); }
  // A line error (framing, overrun): reads and writes fail until
  // ReceivePending clears it.
  void RaiseLineError() { lineError_ = true; }

  // Faults.
  bool FailOpen = false;
  // What a failed open reports: EACCES for a device the user may not use.
  int OpenErrno = 0;
  bool FailPrepare = false;
  bool FailSetSpeed = false;
  // Speeds the driver does not take: it keeps the speed it had, as an
  // on-board UART asked for 230400 does.
  std::vector<int> RefusedSpeeds;
  // The handshake holds every byte (CTS low): writes take their whole
  // time-out and fail with nothing sent.
  bool HoldOutput = false;
  bool FailSetWriteTimeouts = false;
  bool FailReads = false;
  bool FailWrites = false;
  // Bytes the line still takes; a write beyond them reports a short count, as
  // a write that ran out of time does.
  std::size_t AcceptBytes = std::numeric_limits<std::size_t>::max();

  // What happened.
  const std::string& Written() const { return written_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // The speed the line ran at as each of Lines() went out.
  const std::vector<int>& LineSpeeds() const { return lineSpeeds_; }
  // The length of every write call, in order.
  const std::vector<std::size_t>& WriteSizes() const { return writeSizes_; }
  const std::string& OpenedPath() const { return path_; }
  int OpenCount() const { return opens_; }
  int Speed() const { return speed_; }
  std::uint32_t WriteMultiplierMs() const { return multiplierMs_; }
  std::uint32_t WriteConstantMs() const { return constantMs_; }
  int PurgeCount() const { return purges_; }
  // How often the code under test slept waiting for a byte.
  int WaitCount() const { return waits_; }
  // Bytes queued and not yet read (arrived or still on their way).
  std::size_t Queued() const { return incoming_.size(); }
  // Forgets what was written, the purges and the waits.
  void ClearRecord();

 private:
  struct Arrival {
    double at;  // VirtualClock::Elapsed() when the byte is in the buffer
    char byte;
  };
  bool Broken() const { return !open_ || vanished_ || deadHandle_ || lineError_; }
  bool ByteArrived() const;

  VirtualClock& clock_;
  std::deque<Arrival> incoming_;
  std::string written_;
  std::string partialLine_;
  std::vector<std::string> lines_;
  std::vector<int> lineSpeeds_;
  std::vector<std::size_t> writeSizes_;
  std::string path_;
  bool open_ = false;
  bool vanished_ = false;
  bool deadHandle_ = false;
  bool lineError_ = false;
  bool held_ = false;
  int opens_ = 0;
  int speed_ = 9600;
  std::uint32_t multiplierMs_ = 0;
  std::uint32_t constantMs_ = 0;
  int purges_ = 0;
  int waits_ = 0;
};

}  // namespace k58

using k58::ScriptedDevice;
