#pragma once

#include <array>
#include <optional>

#include "calls/CallCharges.h"
#include "shell/ChildDialog.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace k58 {

// "通信料金": the last-call and accumulated charges of the three ports, read
// from the adapter each time the window opens, and "クリア" for the
// accumulated ones. Refuses to close while it talks to the adapter.
class Kakin : public ChildDialog, private ChargeDisplay {
  Q_OBJECT
 public:
  Kakin(AppContext& ctx, QWidget* parentWindow);
  ~Kakin() override;

  // Text1 to Text7.
  QLineEdit* Text(int number) const { return texts_.at(static_cast<std::size_t>(number - 1)); }

 private:
  const WindowHistory* History() const { return history_ ? &*history_ : nullptr; }
  void BuildLastCallFrame(QWidget* client);
  void BuildAccumulatedFrame(QWidget* client);
  // The TEL1, TEL2 and data port rows of a frame: label, text box and "円",
  // numbered from `first`.
  void AddPortRows(QGroupBox* frame, int first, int labelHeight);
  // Click of Command1 "クリア".
  void Clear();

  // ChargeDisplay
  void ShowText(int textBox, const std::string& text) override;
  void SetControlsEnabled(bool enabled) override;

  ChargeTexts charges_;
  std::array<QLineEdit*, 7> texts_{};
  QPushButton* clear_ = nullptr;
  QPushButton* back_ = nullptr;
  std::optional<WindowHistory> history_;  // none: nothing is kept
};

}  // namespace k58
