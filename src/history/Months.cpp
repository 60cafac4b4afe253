#include "history/Months.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "settings/AutoBackups.h"

namespace k58::history {
namespace {

struct YearMonth {
  int year = 0;
  int month = 0;  // 1 to 12
  bool operator==(const YearMonth&) const = default;
  auto operator<=>(const YearMonth&) const = default;
  YearMonth Next() const { return month == 12 ? YearMonth{year + 1, 1} : YearMonth{year, month + 1}; }
  std::string Text() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d", year, month);
    return text;
  }
};

YearMonth LocalYearMonth(std::int64_t instant) {
  const auto time = static_cast<std::time_t>(instant);
  std::tm local{};
  localtime_r(&time, &local);
  return {local.tm_year + 1900, local.tm_mon + 1};
}

}  // namespace

std::optional<std::int64_t> WholeYen(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::int64_t yen = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), yen);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return yen;
}

std::string LocalMonth(std::int64_t instant) { return LocalYearMonth(instant).Text(); }

std::vector<MonthCharges> Months(const std::vector<ChargeReading>& readings) {
  std::vector<MonthCharges> months;
  std::optional<YearMonth> current;
  // Per port: the value last read, and whether a clear of it followed.
  std::array<std::optional<std::int64_t>, 3> last{};
  std::array<bool, 3> clearedSince{};
  for (const ChargeReading& reading : readings) {
    const std::optional<std::time_t> instant = DateFromIso(reading.date);
    if (!instant) continue;
    const YearMonth month = LocalYearMonth(*instant);
    // A reading older than the month reached (a clock set back) counts in
    // the month reached: the rows stay in order and nothing is lost.
    if (!current || *current < month) {
      for (YearMonth next = current ? current->Next() : month; next <= month; next = next.Next())
        months.push_back({next.Text(), {}, 0, 0});
      current = month;
    }
    MonthCharges& row = months.back();
    ++row.readings;
    for (std::size_t port = 0; port < 3; ++port) {
      const std::optional<std::int64_t> yen = WholeYen(reading.accumulated[port]);
      // A counter never holds less than nothing: such an answer is no value.
      if (yen && *yen >= 0) {
        const bool restarted = !last[port] || clearedSince[port] || *yen < *last[port];
        const std::int64_t grown = restarted ? *yen : *yen - *last[port];
        row.yen[port] += grown;
        row.total += grown;
        last[port] = yen;
        clearedSince[port] = false;
      }
      if (reading.clearedPorts & (1u << port)) clearedSince[port] = true;
    }
  }
  return months;
}

}  // namespace k58::history
