#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "link/Clock.h"
#include "link/EventPump.h"
#include "link/LineObserver.h"
#include "link/SerialDevice.h"
#include "platform/OpenFailure.h"
#include "platform/SerialDevices.h"

namespace k58 {

// The one serial port to the adapter, with deadlines counted in whole seconds
// of the time of day. No operation shows anything; each reports success.
class SerialPort {
 public:
  SerialPort(SerialDevice& device, Clock& clock, EventPump& events);

  // COMn is the device named in K58TA_COMn, else the one ports.conf names,
  // otherwise the n-th serial device present; only the last decimal digit of
  // n counts. Empty when COMn has no device.
  std::string DevicePath(int portNumber) const;

  // Where the serial devices present are found; the running system's unless
  // set. The source must outlive the port.
  void SetDevicesPresent(const SerialDevicesPresent& present) { present_ = &present; }
  const SerialDevicesPresent& DevicesPresent() const { return *present_; }

  // Says what is wrong with ports.conf, and why a port did not open, to a
  // person at a terminal; no window shows this. Standard error by default.
  std::function<void(const std::string& text)> diagnostics;

  // Fails at once when COMn has no device; OpenFailure then says why.
  bool OpenPort(int portNumber);
  // Why the last OpenPort failed; after a success, problem None and the
  // mapping it opened.
  const PortFailure& OpenFailure() const { return openFailure_; }
  // Opens a device by its path, for a port named directly rather than as COMn.
  bool OpenDevice(const std::string& path);
  void ClosePort();
  bool IsOpen() const;
  // The device went away under the port (a cable pulled). The port was then
  // closed, so that the system can give the device back; the next line
  // written opens the same COM number or path again, prepared as before.
  bool DeviceVanished();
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
  // A whole-second mark on the port's clock, and the seconds since one: for a
  // bound over many reads, each of which starts the timer anew.
  int SecondsMark() { return WholeSecondsNow(); }
  int SecondsSince(int mark);
  // A speed change cannot reach the line: the server of a raw network port
  // fixes it.
  bool SpeedIsFixed() const { return device_.FixedSpeed(); }
  // Pauses until ElapsedSeconds is at least seconds; the windows stay
  // responsive but take no input meanwhile.
  void PauseUntilElapsed(int seconds);

  // Whether the last read or write failed on the line itself (a pulled
  // cable, a closed connection), as against an adapter that did not answer.
  bool LineFailed() const { return lineFailed_; }

  Clock& GetClock() { return clock_; }
  EventPump& Events() { return events_; }
  // Everything that passes the port is shown to the observer; none by
  // default. The observer must outlive the port or be removed first.
  void SetObserver(LineObserver* observer) { observer_ = observer; }

 private:
  int WholeSecondsNow();
  int MillisecondsToNextTick();
  void CloseVanished();
  bool ReopenIfVanished();
  void StayResponsive();

  SerialDevice& device_;
  Clock& clock_;
  EventPump& events_;
  LineObserver* observer_ = nullptr;
  const SerialDevicesPresent* present_;
  PortFailure openFailure_;
  int timerStart_ = 0;
  double lastResponsive_ = -1.0;

  // What was asked of the device since it was opened, to do again after it
  // vanished: COMn (0: a path given directly), preparation, speed, time-outs.
  int openedNumber_ = 0;
  std::string openedPath_;
  bool prepared_ = false;
  int speed_ = 0;
  std::uint32_t multiplierMs_ = 0;
  std::uint32_t constantMs_ = 1500;
  bool reopen_ = false;  // closed because the device vanished
  bool lineFailed_ = false;
};

}  // namespace k58
