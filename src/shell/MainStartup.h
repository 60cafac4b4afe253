#pragma once

#include "startup/Kidou.h"
#include "startup/PortSearch.h"

namespace k58 {

class Main;

// The windows start-up shows, for the real program: the splash, the port
// selection and the main window while it is still hidden.
class MainStartup final : public StartupWindows {
 public:
  // Without a user (rendering screenshots) the port selection is cancelled
  // at once instead of waiting for a click that never comes.
  explicit MainStartup(Main& main, bool interactive = true);

  void CenterMain() override;
  void ShowSplash() override;
  void CloseSplash() override;
  int ChoosePort(int current, const PortFailure& failure) override;
  void DisableAllButUpdate() override;
  void BringMainToFront() override;

 private:
  Main& main_;
  bool interactive_;
  Kidou splash_;
};

// Start-up as the main window's Load step: true when the main window is to be
// shown, false when the user cancelled (the window has then been closed).
bool LoadMain(Main& main, const std::string& comPortFile, bool interactive = true);

}  // namespace k58
