#include "link/SerialPort.h"

#include <algorithm>
#include <cmath>

namespace k58 {

namespace {
constexpr int kSecondsPerDay = 86400;
constexpr int kPauseBeforeWriteMs = 50;
// Long waits are cut into slices this short so that the windows can paint
// and answer the window system between them.
constexpr int kResponsiveSliceMs = 100;
constexpr double kResponsiveEverySeconds = 0.05;
}  // namespace

SerialPort::SerialPort(SerialDevice& device, Clock& clock, EventPump& events)
    : device_(device), clock_(clock), events_(events) {}

bool SerialPort::Open(PortOpener& opener) {
  // Only one port at a time: the previous one is given back, not leaked.
  ClosePort();
  std::string path;
  const bool opened = opener.Open(device_, path);
  if (observer_ && path.empty()) observer_->Note(opener.Name() + " has no device");
  if (!path.empty()) Opened(opened, path);
  opener_ = &opener;
  return opened;
}

bool SerialPort::OpenDevice(const std::string& path) {
  // Only one port at a time: the previous one is given back, not leaked.
  ClosePort();
  const bool opened = device_.Open(path);
  Opened(opened, path);
  opener_ = nullptr;
  return opened;
}

// A device opened anew is set up afresh.
void SerialPort::Opened(bool opened, const std::string& path) {
  if (observer_) observer_->Note((opened ? "opened " : "cannot open ") + path);
  lineFailed_ = false;
  openedPath_ = path;
  prepared_ = false;
  speed_ = 0;
}

void SerialPort::ClosePort() {
  reopen_ = false;
  if (!device_.IsOpen()) return;
  device_.Close();
  if (observer_) observer_->Note("closed");
}

bool SerialPort::IsOpen() const { return device_.IsOpen(); }

bool SerialPort::DeviceVanished() {
  if (device_.IsOpen() && device_.Vanished()) CloseVanished();
  return reopen_;
}

// Holding a vanished device would keep its name from a cable plugged in
// again, so it is let go at once.
void SerialPort::CloseVanished() {
  device_.Close();
  reopen_ = true;
  if (observer_) observer_->Note("device vanished, closed");
}

// A cable plugged in again may have another device name; the opener resolves
// it anew. Nothing is sent: the line is only set up as it was.
bool SerialPort::ReopenIfVanished() {
  if (!DeviceVanished()) return true;
  PortOpener* const opener = opener_;
  const std::string path = openedPath_;
  const bool prepared = prepared_;
  const int speed = speed_;
  const bool opened = opener != nullptr ? Open(*opener) : OpenDevice(path);
  const bool ready = opened && SetUpAgain(prepared, speed);
  opener_ = opener;
  openedPath_ = path;
  prepared_ = prepared;
  speed_ = speed;
  if (ready) {
    if (observer_) observer_->Note("opened again");
    return true;
  }
  // The port stays closed and the next line tries again.
  device_.Close();
  reopen_ = true;
  if (observer_) observer_->Note("cannot open the vanished device again");
  return false;
}

bool SerialPort::SetUpAgain(bool prepared, int speed) {
  return (!prepared || device_.Prepare()) && (speed == 0 || device_.SetSpeed(speed)) &&
         device_.SetWriteTimeouts(multiplierMs_, constantMs_);
}

bool SerialPort::PreparePort() {
  if (!device_.Prepare()) return false;
  prepared_ = true;
  // Once the line is prepared the time-outs' outcome does not change the
  // result; a failure there has already closed the port.
  SetWriteTimeouts(0, 1500);
  return true;
}

bool SerialPort::SetPortSpeed(int bitsPerSecond) {
  const bool set = device_.SetSpeed(bitsPerSecond);
  const bool changed = speed_ != bitsPerSecond;
  if (set) speed_ = bitsPerSecond;
  // The search sets the line again before each attempt; the trace tells
  // only the changes.
  if (observer_ && (changed || !set)) {
    observer_->Note((set ? "speed " : "cannot set speed ") + std::to_string(bitsPerSecond) +
                    " bit/s");
  }
  return set;
}

bool SerialPort::SetWriteTimeouts(std::int32_t multiplierMs, std::int32_t constantMs) {
  multiplierMs_ = static_cast<std::uint32_t>(multiplierMs);
  constantMs_ = static_cast<std::uint32_t>(constantMs);
  if (device_.SetWriteTimeouts(static_cast<std::uint32_t>(multiplierMs),
                               static_cast<std::uint32_t>(constantMs))) {
    return true;
  }
  ClosePort();
  return false;
}

void SerialPort::PurgeReceive() { device_.PurgeReceive(); }

bool SerialPort::ReceivePending() { return device_.ReceivePending(); }

// Waiting for the next change of the whole-second clock gives the same timing
// as asking the line again and again, without burning the processor.
int SerialPort::MillisecondsToNextTick() {
  const double now = clock_.SecondsSinceMidnight();
  // The rounded value changes just after each half second.
  const double half = std::ceil(now - 0.5) + 0.5;
  // Wake a millisecond after it, not a rounding error before.
  return static_cast<int>(std::lround((half - now) * 1000.0)) + 1;
}

bool SerialPort::ReadByte(char& byte, int limitSeconds) {
  StartTimer();
  lineFailed_ = false;
  for (;;) {
    switch (device_.ReadNow(byte)) {
      case SerialDevice::ReadResult::Byte:
        if (observer_) observer_->Received(byte);
        return true;
      case SerialDevice::ReadResult::Failed:
        lineFailed_ = true;
        if (observer_) observer_->Note("read failed");
        DeviceVanished();
        return false;
      case SerialDevice::ReadResult::Nothing:
        break;
    }
    if (ElapsedSeconds() > limitSeconds) {
      if (observer_) observer_->Note("silent for over " + std::to_string(limitSeconds) + " s");
      return false;
    }
    device_.WaitReadable(std::min(MillisecondsToNextTick(), kResponsiveSliceMs));
    StayResponsive();
  }
}

// Often enough for a window system that waits a few seconds, seldom enough to
// cost nothing between the bytes of an answer.
void SerialPort::StayResponsive() {
  const double now = clock_.SecondsSinceMidnight();
  if (std::fabs(now - lastResponsive_) < kResponsiveEverySeconds) return;
  lastResponsive_ = now;
  events_.KeepResponsive();
}

bool SerialPort::WriteLine(const std::string& text) {
  events_.RunPendingEvents();
  ReopenIfVanished();
  clock_.Pause(kPauseBeforeWriteMs);
  // What came before belongs to an earlier exchange.
  PurgeReceive();
  lineFailed_ = false;
  outputHeld_ = false;
  std::size_t sent = 0;
  for (char c : text) {
    std::size_t written = 0;
    const bool wrote = device_.Write(&c, 1, written);
    NoteWrite(wrote);
    if (!wrote || written != 1) break;
    ++sent;
  }
  if (observer_) observer_->Sent(text.substr(0, sent), sent == text.size());
  if (sent != text.size()) DeviceVanished();
  return sent == text.size();
}

// A held write is the handshake's doing, not a broken line: the device is
// still there and a later line may go out.
void SerialPort::NoteWrite(bool wrote) {
  outputHeld_ = !wrote && device_.OutputHeld();
  lineFailed_ = !wrote && !outputHeld_;
  if (outputHeld_ && observer_) observer_->Note("nothing left the port: the handshake holds it");
}

bool SerialPort::WriteBlock(const std::string& text) {
  events_.RunPendingEvents();
  ReopenIfVanished();
  clock_.Pause(kPauseBeforeWriteMs);
  std::size_t written = 0;
  const bool wrote = device_.Write(text.data(), text.size(), written);
  NoteWrite(wrote);
  const bool ok = wrote && written == text.size();
  if (observer_) {
    observer_->Note((ok ? "sent a block of " : "block write failed after ") +
                    std::to_string(ok ? text.size() : written) + " bytes");
  }
  if (!ok) DeviceVanished();
  return ok;
}

void SerialPort::StartTimer() { timerStart_ = WholeSecondsNow(); }

int SerialPort::ElapsedSeconds() { return SecondsSince(timerStart_); }

int SerialPort::SecondsSince(int mark) {
  int now = WholeSecondsNow();
  if (now < mark) now += kSecondsPerDay;
  return now - mark;
}

void SerialPort::PauseUntilElapsed(int seconds) {
  while (ElapsedSeconds() < seconds) {
    clock_.Pause(std::min(MillisecondsToNextTick(), kResponsiveSliceMs));
    StayResponsive();
  }
}

int SerialPort::WholeSecondsNow() {
  // nearbyint rounds in the default mode: to nearest, halves to even.
  return static_cast<int>(std::nearbyint(clock_.SecondsSinceMidnight()));
}

}  // namespace k58
