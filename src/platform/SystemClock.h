#pragma once

#include "link/Clock.h"

namespace k58 {

// The local time of day and real pauses.
class SystemClock final : public Clock {
 public:
  double SecondsSinceMidnight() override;
  void Pause(int milliseconds) override;
};

}  // namespace k58
