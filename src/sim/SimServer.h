#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimConfig.h"

namespace k58::sim {

class SimulatedAdapter;

// Serves a simulated adapter on the master side of a pseudo-terminal from its
// own thread; the utility opens the slave side like a serial port.
class SimServer {
 public:
  explicit SimServer(SimConfig config);
  ~SimServer();  // stops the thread and closes the pty
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Loads the state file, creates the pty and starts serving; false when the
  // state file is unreadable or no pty can be had (LastError() says which).
  bool Start();
  void Stop();
  // The slave device, for example /dev/pts/7.
  const std::string& SlavePath() const;
  std::string LastError() const;

  // Every command line heard so far (sent at the adapter's speed), without its
  // CR; download data is not included. A thread-safe copy.
  std::vector<std::string> Transcript() const;
  void ClearTranscript();

  // The adapter vanishes as when its cable is pulled: the master side closes.
  void Vanish();

  // Changes the configuration while serving (faults, framing, speed, version);
  // the registers, charges and call log stay as they are, and the faults
  // count their matches afresh.
  void Reconfigure(const SimConfig& config);
  SimConfig Config() const;

  // Runs an action on the adapter model while the serving thread waits: to
  // set a register, the charges or the call log, or to look at what arrived
  // (for example DownloadedBytes()). The action must not call the server.
  void WithAdapter(const std::function<void(SimulatedAdapter&)>& action);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace k58::sim
