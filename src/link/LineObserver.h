#pragma once

#include <string_view>

namespace k58 {

// Watches what passes the serial port, for a trace a user can send when
// something goes wrong with a real adapter. Nothing watches by default.
class LineObserver {
 public:
  virtual ~LineObserver() = default;
  // The port opened, changed speed or closed, a read gave up, a firmware
  // block went out (recorded by its size).
  virtual void Note(std::string_view text) = 0;
  // A command line went out (`ok` false when the write failed part-way).
  virtual void Sent(std::string_view bytes, bool ok) = 0;
  // One byte came in.
  virtual void Received(char byte) = 0;
};

}  // namespace k58
