#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/SimConfig.h"

namespace k58::sim {

// Serves a simulated adapter on the master side of a pseudo-terminal from its
// own thread; the utility opens the slave side like a serial port.
class SimServer {
 public:
  explicit SimServer(SimConfig config);
  ~SimServer();  // stops the thread and closes the pty
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Creates the pty and starts serving; false when no pty can be had.
  bool Start();
  void Stop();
  // The slave device, for example /dev/pts/7.
  const std::string& SlavePath() const;

  // Every command line received so far, without its CR (thread-safe copy).
  std::vector<std::string> Transcript() const;
  void ClearTranscript();

  // The adapter vanishes as when its cable is pulled: the master side closes.
  void Vanish();

  // Changes the configuration while serving (faults, framing, speed).
  void Reconfigure(const SimConfig& config);
  SimConfig Config() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace k58::sim
