/*
 * Connects the port search to the real windows: LoadMain hands PortSearch a MainStartup that lives
 * only for that run, and closes the main window if the search ends cancelled.
 */
#include "shell/MainStartup.h"

#include "shell/Main.h"
#include "windows/CenterOnDesktopQt.h"
#include "startup/ComSel.h"

namespace k58 {

MainStartup::MainStartup(Main& main, bool interactive) : main_(main), interactive_(interactive) {}

void MainStartup::CenterMain() {
  // Sized before it is centred: a later change of size would leave it off centre.
  main_.adjustSize();
  CenterOnDesktop(main_);
}

void MainStartup::ShowSplash() { splash_.ShowCentred(); }

void MainStartup::CloseSplash() { splash_.close(); }

int MainStartup::ChoosePort(int current, const PortFailure& failure) {
  // 0 is the cancelled choice, given before any window opens.
  if (!interactive_) return 0;
  return ComSel::Choose(current, failure,
                        OverviewOf(main_.Context().session.opener.DevicesPresent()));
}

void MainStartup::DisableAllButUpdate() { main_.SetUpdateOnly(true); }

void MainStartup::BringMainToFront() {
  main_.raise();
  main_.activateWindow();
}

bool LoadMain(Main& main, const std::string& comPortFile, bool interactive) {
  MainStartup windows(main, interactive);
  AppContext& ctx = main.Context();
  PortSearch search(ctx.session, ctx.messages, windows, comPortFile);
  if (search.Run() == SearchOutcome::Cancelled) {
    main.close();
    return false;
  }
  return true;
}

}  // namespace k58
