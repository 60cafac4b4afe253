#pragma once

#include <QString>
#include <span>

#include "shell/ChildDialog.h"
#include "shell/Main.h"

namespace k58 {

// A display the menu opens: the menu's button, the window's form name, and
// how to create it.
struct DisplayWindow {
  const char* button;
  const char* form;
  DialogOpener open;
};
std::span<const DisplayWindow> DisplayWindows();

// The data display menu "各種データ表示": opens the call charges, the
// communication log and the product information in its place, one at a time,
// and "戻る" hands the main window back.
class Dsp_Main : public ChildDialog {
  Q_OBJECT
 public:
  Dsp_Main(AppContext& ctx, QWidget* parentWindow);
  ~Dsp_Main() override;

  // Opens a display as its button does ("Command2" Kakin, "Command3" Kousin,
  // "Command1" Dsp_Inf); the window, or nullptr for another name.
  ChildDialog* OpenChild(const QString& buttonName);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  bool opening_ = false;
};

}  // namespace k58
