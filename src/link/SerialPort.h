#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "link/Clock.h"
#include "link/EventPump.h"
#include "link/LineObserver.h"
#include "link/SerialDevice.h"

namespace k58 {

// The one serial port to the adapter, with deadlines counted in whole seconds
// of the time of day. No operation shows anything; each reports success.
class SerialPort {
 public:
  SerialPort(SerialDevice& device, Clock& clock, EventPump& events);

  // COMn is the device named in K58TA_COMn, else the one ports.conf names,
  // otherwise /dev/ttyS(n-1); only the last decimal digit of n counts.
  static std::string DevicePath(int portNumber);

  // Says what is wrong with ports.conf, and why a port did not open, to a
  // person at a terminal; no window shows this. Standard error by default.
  std::function<void(const std::string& text)> diagnostics;

  bool OpenPort(int portNumber);
  // Opens a device by its path, for a port named directly rather than as COMn.
  bool OpenDevice(const std::string& path);
  void ClosePort();
  bool IsOpen() const;
  bool PreparePort();
  bool SetPortSpeed(int bitsPerSecond);
  // Closes the port when the time-outs cannot be set.
  bool SetWriteTimeouts(std::int32_t multiplierMs, std::int32_t constantMs);
  void PurgeReceive();
  bool ReceivePending();
  bool ReadByte(char& byte, int limitSeconds);
  bool WriteLine(const std::string& text);
  bool WriteBlock(const std::string& text);
  void StartTimer();
  int ElapsedSeconds();
  // Pauses, processing no events, until ElapsedSeconds is at least seconds.
  void PauseUntilElapsed(int seconds);

  Clock& GetClock() { return clock_; }
  EventPump& Events() { return events_; }
  // Everything that passes the port is shown to the observer; none by
  // default. The observer must outlive the port or be removed first.
  void SetObserver(LineObserver* observer) { observer_ = observer; }

 private:
  int WholeSecondsNow();
  int MillisecondsToNextTick();

  SerialDevice& device_;
  Clock& clock_;
  EventPump& events_;
  LineObserver* observer_ = nullptr;
  int timerStart_ = 0;
};

}  // namespace k58
