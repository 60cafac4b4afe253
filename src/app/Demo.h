#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace k58::sim {
class SimServer;
}

namespace k58 {

inline constexpr const char* kDefaultDemoVersion = "1.60";

// How the simulated adapters of demo mode start.
struct DemoSetup {
  std::string version = kDefaultDemoVersion;
  // Each adapter keeps its stored settings and firmware in a file of this
  // folder (StateFile), so the next demo finds it as this one left it; empty:
  // nothing is kept.
  std::string stateDir;
  bool fresh = false;          // forget what was kept: new adapters with this version
  bool failUpdate = false;     // the adapters refuse a firmware update
  std::string transcriptFile;  // every line an adapter receives is appended
};

// "--demo[=VERSION]": every COMn without a K58TA_COMn of its own leads to a
// simulated adapter with that firmware version.
class DemoAdapters {
 public:
  DemoAdapters();
  ~DemoAdapters();
  // False when no pseudo-terminal could be had or a kept state is unreadable;
  // the error says why.
  bool Start(const DemoSetup& setup, std::string& error);
  // Where the adapter of COMn keeps its state.
  static std::string StateFile(const std::string& dir, int portNumber);
  // The line of the adapter of COMn while the demo runs: a symlink to its
  // pty beside the state file, so that the adapter keeps its name from one
  // demo to the next (ptys are numbered afresh each time).
  static std::string LineLink(const std::string& dir, int portNumber);

 private:
  struct Link {
    std::string path, slave;
    int signalSlot = -1;  // removed also when a signal ends the program
  };
  std::vector<std::unique_ptr<sim::SimServer>> servers_;
  std::vector<Link> links_;
};

struct CommandLine {
  std::optional<std::string> demoVersion;  // set with --demo
  bool demoFresh = false;                  // --demo=VERSION: new adapters
  bool failUpdate = false;                 // --fail-update, with --demo
  std::optional<std::string> screenshotDir;
  std::string transcriptFile;  // --transcript FILE, with --demo
  std::string traceFile;       // --trace FILE: every line to and from the adapter, with times
  bool fromMenu = false;       // --from-menu: started from the desktop's menu entry
  bool help = false;
  bool version = false;  // --version
  std::optional<std::string> platform;  // Qt's own -platform NAME, left for Qt to read
  std::optional<std::string> style;     // Qt's own -style NAME, left for Qt to read
  std::string error;                    // non-empty when the arguments make no sense
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The Qt platform the windows ask for when the user names none (neither
// QT_QPA_PLATFORM nor -platform): on a Wayland session that has an X server
// beside it (XWayland), the X one, "xcb", since only there do windows take
// the places the program gives them. Nothing otherwise: Qt's own choice.
std::optional<std::string> DefaultPlatform(const CommandLine& options, const char* qpaPlatform,
                                           const char* waylandDisplay, const char* display);

}  // namespace k58
