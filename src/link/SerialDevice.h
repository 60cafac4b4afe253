#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace k58 {

// The operating system's side of one serial line. Every call returns at once
// except WaitReadable and Write, which are bounded.
class SerialDevice {
 public:
  enum class ReadResult { Byte, Nothing, Failed };

  virtual ~SerialDevice() = default;

  // Opens the device for exclusive use; fails when it is absent or held by
  // another program.
  virtual bool Open(const std::string& path) = 0;
  // Why the last Open failed, as an errno value (EBUSY: held by another
  // program); 0 when unknown.
  virtual int LastOpenError() const { return 0; }
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // Checks that the device is a serial line and puts it into raw 8N1 mode with
  // RTS/CTS handshake and DTR on.
  virtual bool Prepare() = 0;
  // True only when the device runs at that speed afterwards: a driver that
  // cannot take it (an on-board UART asked for 230400) keeps another.
  virtual bool SetSpeed(int bitsPerSecond) = 0;
  // A write may take at most multiplier × bytes + constant milliseconds.
  virtual bool SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) = 0;

  virtual void PurgeReceive() = 0;
  // Clears the error state; true when at least one received byte waits.
  virtual bool ReceivePending() = 0;

  // Takes one byte if one is buffered, without waiting.
  virtual ReadResult ReadNow(char& byte) = 0;
  // Sleeps until a byte can be read, the line fails, or the time passes.
  virtual void WaitReadable(int milliseconds) = 0;
  // Writes within the write time-outs; reports how many bytes went out. A
  // write succeeds when its bytes have left the device, not when the driver
  // has queued them.
  virtual bool Write(const char* data, std::size_t length, std::size_t& written) = 0;
  // The last write failed because its bytes did not leave within the time-out
  // while the line stayed up: the handshake held them (CTS low: the adapter
  // is switched off, or the cable lacks the handshake lines). What was still
  // queued has been dropped, so it never reaches the adapter later.
  virtual bool OutputHeld() const { return false; }
  // True when the open device has gone away under the program (a cable
  // pulled, a line hung up): it will not work again until it is opened anew.
  virtual bool Vanished() { return false; }
  // True when a speed change cannot reach the line (a raw network port, whose
  // server fixes the speed): SetSpeed then succeeds without effect.
  virtual bool FixedSpeed() const { return false; }
  // What the far end said when it refused the last Open (a port server's
  // "Port already in use"), printable and short; empty when it said nothing.
  virtual std::string OpenRemark() const { return {}; }
};

}  // namespace k58
