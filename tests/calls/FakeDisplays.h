#pragma once

#include <array>
#include <string>
#include <vector>

#include "calls/CallCharges.h"
#include "calls/CallLog.h"
#include "support/ScriptedDevice.h"

namespace k58 {

// Kakin's seven boxes, starting at "0" as on screen. Every change is
// recorded with the number of lines the device had sent by then, so a test
// can tell which command a box followed.
class FakeChargeDisplay : public ChargeDisplay {
 public:
  explicit FakeChargeDisplay(const ScriptedDevice* device = nullptr) : device_(device) {
    boxes.fill("0");
  }

  struct Change {
    int box;
    std::string text;
    std::size_t linesSent;
  };

  void ShowText(int textBox, const std::string& text) override {
    boxes.at(static_cast<std::size_t>(textBox - 1)) = text;
    changes.push_back({textBox, text, device_ ? device_->Lines().size() : 0});
  }
  void SetControlsEnabled(bool on) override { enabled.push_back(on); }

  std::array<std::string, 7> boxes;
  std::vector<Change> changes;
  std::vector<bool> enabled;

 private:
  const ScriptedDevice* device_;
};

// Kousin's text, its controls and whether the window was closed.
class FakeLogDisplay : public LogDisplay {
 public:
  void ShowLog(const std::string& text) override { shown.push_back(text); }
  void SetControlsEnabled(bool on) override { enabled.push_back(on); }
  bool Closed() const override { return closed; }

  std::vector<std::string> shown;
  std::vector<bool> enabled;
  bool closed = false;
};

}  // namespace k58
