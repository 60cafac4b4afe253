#pragma once

#include <cstdint>
#include <string>

#include "link/Clock.h"
#include "link/EventPump.h"
#include "link/LineObserver.h"
#include "link/PortOpener.h"
#include "link/SerialDevice.h"

namespace k58 {

// The one serial port to the adapter, with deadlines counted in whole seconds
// of the time of day. No operation shows anything; each reports success.
class SerialPort {
 public:
  SerialPort(SerialDevice& device, Clock& clock, EventPump& events);

  // Opens the device the opener chooses; the opener knows why it did not.
  // It is asked again after the device vanished, so it must outlive the port
  // or the next open.
  bool Open(PortOpener& opener);
  // Opens a device by its path, and the same path again after it vanished.
  bool OpenDevice(const std::string& path);
  void ClosePort();
  bool IsOpen() const;
  // The device went away under the port (a cable pulled). The port was then
  // closed, so that the system can give the device back; the next line
  // written asks the opener again, or opens the same path, prepared as
  // before.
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
  // Whether the last write failed because its bytes never left the port: the
  // handshake holds them (CTS low), and they were dropped.
  bool OutputHeld() const { return outputHeld_; }

  EventPump& Events() { return events_; }
  // Everything that passes the port is shown to the observer; none by
  // default. The observer must outlive the port or be removed first.
  void SetObserver(LineObserver* observer) { observer_ = observer; }

 private:
  int WholeSecondsNow();
  int MillisecondsToNextTick();
  void Opened(bool opened, const std::string& path);
  void CloseVanished();
  bool ReopenIfVanished();
  // The device opened anew, set up as the vanished one was.
  bool SetUpAgain(bool prepared, int speed);
  void StayResponsive();
  void NoteWrite(bool wrote);

  SerialDevice& device_;
  Clock& clock_;
  EventPump& events_;
  LineObserver* observer_ = nullptr;
  int timerStart_ = 0;
  double lastResponsive_ = -1.0;

  // What was asked of the device since it was opened, to do again after it
  // vanished: the opener (none: a path given directly), preparation, speed,
  // time-outs.
  PortOpener* opener_ = nullptr;
  std::string openedPath_;
  bool prepared_ = false;
  int speed_ = 0;
  std::uint32_t multiplierMs_ = 0;
  std::uint32_t constantMs_ = 1500;
  bool reopen_ = false;  // closed because the device vanished
  bool lineFailed_ = false;
  bool outputHeld_ = false;
};

}  // namespace k58
