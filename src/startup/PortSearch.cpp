/*
 * Runs the start-up loop: read the last port number, search that port and finish on it, or else
 * ask the user and go round again until a port works or the user cancels. Each pass leaves the
 * reason for a failure in failure_, which the port selection then gets. The session carries the
 * port number and adapter mode from step to step.
 */
#include "startup/PortSearch.h"

#include "image/ReadSettingsImage.h"
#include "startup/ComPortFile.h"
#include "startup/IdentifyAdapter.h"

namespace k58 {

PortSearch::PortSearch(Session& session, Messages& messages, StartupWindows& windows,
                       std::string comPortFile)
    : session_(session),
      messages_(messages),
      windows_(windows),
      comPortFile_(std::move(comPortFile)) {}

SearchOutcome PortSearch::Run() {
  session_.AdapterMode = kNormal;
  session_.AdapterBusy = false;
  windows_.CenterMain();
  session_.ComPortNumber = ReadComPortFile(comPortFile_);
  windows_.ShowSplash();
  for (;;) {
    // A failed read-out closes the splash, so each pass asks for it again.
    windows_.ShowSplash();
    if (SearchPort()) {
      SearchOutcome outcome = SearchOutcome::Normal;
      if (FinishOnPort(outcome)) return outcome;
    } else {
      session_.port.ClosePort();
      messages_.Show(StandardBox::PortError, session_.ComPortNumber);
    }
    if (!AskForPort()) return SearchOutcome::Cancelled;
  }
}

bool PortSearch::SearchPort() {
  SerialPort& port = session_.port;
  const bool opened = session_.OpenComPort(session_.ComPortNumber);
  // Taken right after the open, as the base of the failure report; the steps below change only its
  // problem and refused speeds.
  failure_ = session_.opener.LastAttempt();
  if (!opened) return true;
  if (!port.PreparePort()) {
    port.ClosePort();
    failure_.problem = PortProblem::NotSerial;
    return true;
  }
  const SpeedSearch search = IdentifyAtAnySpeed(session_);
  if (search.found) return true;
  failure_.problem = search.why;
  failure_.refusedSpeeds = search.refusedSpeeds;
  return false;
}

bool PortSearch::FinishOnPort(SearchOutcome& outcome) {
  // A failed write leaves the old file; the search itself does not depend on it.
  WriteComPortFile(comPortFile_, session_.ComPortNumber);
  // An adapter with an unfinished update ends the search with its port left open and its settings
  // unread.
  if (session_.AdapterMode == kUpdateIncomplete) {
    windows_.DisableAllButUpdate();
    windows_.CloseSplash();
    messages_.Show(StandardBox::UpdateIncomplete);
    outcome = SearchOutcome::UpdateOnly;
    return true;
  }
  const bool opened = session_.port.IsOpen();
  if (!session_.port.SetWriteTimeouts(0, 10000) ||
      !ReadSettingsImage(session_.link, session_.image)) {
    // A port that never opened keeps the reason it did not.
    if (opened && failure_.problem == PortProblem::None) {
      failure_.problem =
          session_.port.DeviceVanished() ? PortProblem::Missing : PortProblem::ReadOutFailed;
    }
    messages_.Show(StandardBox::PortError, session_.ComPortNumber);
    session_.port.ClosePort();
    windows_.CloseSplash();
    return false;
  }
  windows_.CloseSplash();
  windows_.BringMainToFront();
  outcome = SearchOutcome::Normal;
  return true;
}

bool PortSearch::AskForPort() {
  // The close box returns the same number, so that port is searched again. After a cancel
  // ComPortNumber stays 0, but this is not written to the port file.
  session_.ComPortNumber = windows_.ChoosePort(session_.ComPortNumber, failure_);
  if (session_.ComPortNumber != 0) return true;
  session_.AdapterMode = kNotConnected;
  windows_.CloseSplash();
  return false;
}

}  // namespace k58
