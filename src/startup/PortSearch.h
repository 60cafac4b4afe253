#pragma once

#include <string>

#include "image/Messages.h"
#include "image/Session.h"
#include "platform/OpenFailure.h"

namespace k58 {

// The windows start-up shows, as far as the search needs them.
class StartupWindows {
 public:
  virtual ~StartupWindows() = default;
  virtual void CenterMain() = 0;
  // KIDOU, shown without blocking; showing it again while visible is harmless.
  virtual void ShowSplash() = 0;
  virtual void CloseSplash() = 0;
  // ComSel, modal, saying why the current port failed. Returns the new port:
  // 1 to 9, 0 for "ｷｬﾝｾﾙ", or current unchanged when the window was closed
  // with its close box.
  virtual int ChoosePort(int current, const PortFailure& failure) = 0;
  // Every main-window button but "バージョンアップ" and "終了".
  virtual void DisableAllButUpdate() = 0;
  virtual void BringMainToFront() = 0;
};

enum class SearchOutcome { Normal, UpdateOnly, Cancelled };

// Start-up: finds the adapter on the last used port, or on the port the user
// chooses, identifies it and reads its settings.
class PortSearch {
 public:
  PortSearch(Session& session, Messages& messages, StartupWindows& windows,
             std::string comPortFile);

  SearchOutcome Run();

 private:
  // One pass on ComPortNumber; true when the adapter answered (or the port
  // could not be opened, which the time-out step then reports).
  bool SearchPort();
  // Steps after the search stopped on a port; false leads to the selection.
  bool FinishOnPort(SearchOutcome& outcome);
  bool AskForPort();

  Session& session_;
  PortFailure failure_;  // why the search on the current port stopped
  Messages& messages_;
  StartupWindows& windows_;
  std::string comPortFile_;
};

}  // namespace k58
