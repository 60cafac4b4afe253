#pragma once

#include <optional>

#include "calls/CallLog.h"
#include "shell/ChildDialog.h"

class QPlainTextEdit;
class QPushButton;

namespace k58 {

// "通信記録": the adapter's call records as one scrollable text, read each
// time the window opens, and "クリア" to clear them in the adapter. Refuses
// to close while it talks to the adapter.
class Kousin : public ChildDialog, private LogDisplay {
  Q_OBJECT
 public:
  Kousin(AppContext& ctx, QWidget* parentWindow);
  ~Kousin() override;

  QPlainTextEdit* Log() const { return log_; }

 protected:
  void Unloading() override;

 private:
  const WindowHistory* History() const { return history_ ? &*history_ : nullptr; }
  // Click of Command1 "クリア".
  void Clear();

  // LogDisplay
  void ShowLog(const std::string& text) override;
  void SetControlsEnabled(bool enabled) override;
  bool Closed() const override { return closed_; }

  QPlainTextEdit* log_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* back_ = nullptr;
  bool closed_ = false;
  int runningHandlers_ = 0;
  std::optional<WindowHistory> history_;  // none: nothing is kept
};

}  // namespace k58
