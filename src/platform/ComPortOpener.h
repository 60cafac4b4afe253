#pragma once

#include <functional>
#include <string>

#include "link/PortOpener.h"
#include "platform/OpenFailure.h"
#include "platform/SerialDevices.h"

namespace k58 {

// Opens COMn for the serial port: the device named in K58TA_COMn, else the
// one ports.conf names, otherwise the n-th serial device present, resolved
// anew at each open, so that a cable plugged in again under another name is
// found. Keeps why the port did not open, for the port selection, and says it
// to a person at a terminal.
class ComPortOpener final : public PortOpener {
 public:
  ComPortOpener();

  // Where the serial devices present are found; the running system's unless
  // set. The source must outlive the opener.
  void SetDevicesPresent(const SerialDevicesPresent& present) { present_ = &present; }
  const SerialDevicesPresent& DevicesPresent() const { return *present_; }

  // Says what is wrong with ports.conf, and why a port did not open, to a
  // person at a terminal; no window shows this. Standard error by default.
  std::function<void(const std::string& text)> diagnostics;
  // The language diagnostics speak.
  Language language = Language::English;

  // The device COMn stands for now; only the last decimal digit of n counts.
  // Empty when COMn has no device.
  std::string DevicePath(int portNumber) const;

  // The COM number that the opens from now on stand for.
  void SelectPort(int portNumber) { portNumber_ = portNumber; }

  // Fails at once, trying no device, when COMn has none.
  bool Open(SerialDevice& device, std::string& path) override;
  std::string Name() const override;

  // What the last Open came to: the mapping it opened, with problem None, or
  // the mapping it tried and why that failed.
  const PortFailure& LastAttempt() const { return lastAttempt_; }

 private:
  const SerialDevicesPresent* present_;
  int portNumber_ = 1;
  PortFailure lastAttempt_;
};

}  // namespace k58
