#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "link/Clock.h"
#include "link/SerialDevice.h"
#include "platform/NetAddress.h"
#include "platform/Rfc2217Codec.h"
#include "platform/SystemClock.h"

namespace k58 {

// A serial port on a port server, reached over TCP: RFC 2217 ("rfc2217://")
// or raw bytes ("tcp://", speed changes succeed without effect). Every wait
// is bounded; a refused, reset or closed connection is a failed read or write,
// as a vanished cable is. The deadlines are kept on the clock it is given.
//
// LastOpenError says why Open failed:
//   EINVAL           the address is malformed
//   ENXIO            the host name is not found
//   ECONNREFUSED     nothing listens on that port
//   ETIMEDOUT        no answer from the host within the connect time
//   EPROTO           connected, but no Telnet port control was agreed within
//                    the connect time: the server does not speak RFC 2217
//   EHOSTUNREACH,    the host cannot be reached
//   ENETUNREACH
//   EPROTONOSUPPORT  the server refused port control (COM-PORT-OPTION, or
//                    8 data bits, no parity, 1 stop bit)
//   EBUSY            the server closed the connection at once: another
//                    client uses the port (or the server cannot open it);
//                    OpenRemark is what it said before closing
class NetDevice final : public SerialDevice {
 public:
  struct Timeouts {
    int connectMs = 3000;  // connecting and agreeing on port control
    int answerMs = 1000;   // the server's answer to a setting
  };

  explicit NetDevice(Clock& clock = SystemClock::Shared()) : clock_(clock) {}
  explicit NetDevice(Timeouts timeouts, Clock& clock = SystemClock::Shared())
      : clock_(clock), timeouts_(timeouts) {}
  ~NetDevice() override;
  NetDevice(const NetDevice&) = delete;
  NetDevice& operator=(const NetDevice&) = delete;

  bool Open(const std::string& path) override;
  int LastOpenError() const override { return openError_; }
  std::string OpenRemark() const override { return remark_; }
  bool FixedSpeed() const override { return !Telnet(); }
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  bool Prepare() override;
  bool SetSpeed(int bitsPerSecond) override;
  bool SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) override;
  void PurgeReceive() override;
  bool ReceivePending() override;
  ReadResult ReadNow(char& byte) override;
  void WaitReadable(int milliseconds) override;
  bool Write(const char* data, std::size_t length, std::size_t& written) override;
  bool Vanished() override;

  // How many subnegotiations the server sent beyond the limit; they were dropped.
  int Overflows() const { return overflows_; }

 private:
  using Deadline = Clock::SteadyTime;

  int Connect(const NetAddress& address, Deadline deadline);
  bool HearGreeting(Deadline deadline);
  int AgreePortControl(Deadline deadline);
  // Reads what the server sent within waitMs, if anything; false once the
  // connection is gone.
  bool Pump(int waitMs);
  // Sends all of bytes before the deadline; false when the connection fails
  // or the time runs out (sent says how far it got).
  bool SendAll(const std::string& bytes, Deadline deadline, std::size_t& sent);
  bool SendControl(const std::string& bytes);
  // Sends a setting and waits for the server's answer to it.
  std::optional<std::uint32_t> Ask(rfc2217::Command command, std::uint32_t value);
  bool Telnet() const { return kind_ == NetAddress::Kind::Rfc2217; }
  void Fail();

  Clock& clock_;
  Timeouts timeouts_;
  int fd_ = -1;
  int openError_ = 0;
  std::string remark_;
  bool failed_ = false;  // the connection broke; the device stays open until closed
  NetAddress::Kind kind_ = NetAddress::Kind::Rfc2217;
  rfc2217::Codec codec_;
  std::string received_;  // data bytes not yet read
  std::size_t readPos_ = 0;
  std::string partial_;  // the rest of an escaped byte a timed-out write left half sent
  std::array<std::optional<std::uint32_t>, rfc2217::kCommandCount> answers_{};
  int overflows_ = 0;
  std::size_t pumped_ = 0;  // bytes taken from the socket so far
  std::uint32_t multiplierMs_ = 0;
  std::uint32_t constantMs_ = 1500;
};

}  // namespace k58
