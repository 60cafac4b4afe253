#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CliFixtures.h"
#include "sim/SimulatedAdapter.h"
#include "support/ScriptedDevice.h"
#include "support/VirtualClock.h"

namespace k58::test {

// The simulated adapter behind a scripted line; `fault` may answer a line
// (counted from 0 since the line was opened) in its place.
struct ScriptedAdapter {
  using Fault = std::function<std::optional<std::string>(std::size_t index, const std::string&)>;

  explicit ScriptedAdapter(Fault f = {}) : fault(std::move(f)) {
    device.responder = [this](const std::string& line) {
      if (fault) {
        if (std::optional<std::string> answer = fault(heard, line)) {
          ++heard;
          return *answer;
        }
      }
      ++heard;
      std::string out;
      for (const auto& output : adapter.Receive(line + "\r")) out += output.bytes;
      return out;
    };
  }
  CliResult Run(const std::vector<std::string>& args, const std::string& backups = "") {
    return RunK58ta(args, device, clock, cli::Language::English, false, "", backups);
  }

  sim::SimulatedAdapter adapter{sim::SimConfig{}};
  Fault fault;
  std::size_t heard = 0;
  VirtualClock clock;
  ScriptedDevice device{clock};
};

}  // namespace k58::test
