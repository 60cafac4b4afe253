#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/ChargeHistory.h"

// The charges of each month, summed from the readings as traffic counters
// are: a port's charge in a month is what its accumulated charge grew by
// between readings in that month; a clear (or a counter found lower than
// before, cleared elsewhere) starts it from 0 again; what it had accumulated
// before its first reading counts in that reading's month. Months are this
// machine's local time.
namespace k58::history {

struct MonthCharges {
  std::string month;                  // "2026-12"
  std::array<std::int64_t, 3> yen{};  // by port: 0 data port, 1 TEL1, 2 TEL2
  std::int64_t total = 0;
  int readings = 0;  // the readings taken in the month
};

// A charge as whole yen (blanks around it allowed); nothing for an answer
// that is not one.
std::optional<std::int64_t> WholeYen(std::string_view text);

// One row per month from the first reading's to the last's, a month without
// readings included (with nothing in it: growth seen later counts in the
// month it was seen). Readings oldest first; one whose date cannot be read
// is left out, and so is a port whose answer is no whole number of yen or
// is below 0.
std::vector<MonthCharges> Months(const std::vector<ChargeReading>& readings);

// "2026-12" of the instant in this machine's local time.
std::string LocalMonth(std::int64_t instant);

}  // namespace k58::history
