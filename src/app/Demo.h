#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace k58::sim {
class SimServer;
}

namespace k58 {

// "--demo[=VERSION]": every COMn without a K58TA_COMn of its own leads to a
// simulated adapter with that firmware version.
class DemoAdapters {
 public:
  DemoAdapters();
  ~DemoAdapters();
  // False when no pseudo-terminal could be had; the error says why. With a
  // transcript file, every line an adapter receives is appended to it.
  bool Start(const std::string& version, const std::string& transcriptFile, std::string& error);

 private:
  std::vector<std::unique_ptr<sim::SimServer>> servers_;
};

struct CommandLine {
  std::optional<std::string> demoVersion;  // set with --demo
  std::optional<std::string> screenshotDir;
  std::string transcriptFile;  // --transcript FILE, with --demo
  bool help = false;
  std::string error;  // non-empty when the arguments make no sense
};

inline constexpr const char* kDefaultDemoVersion = "1.60";

CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace k58
