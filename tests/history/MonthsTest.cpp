/*
 * Checks how charge readings become monthly sums. Each case hands a list of dated counter values
 * to Months and compares the months, sums and reading counts that come back. The counters run on
 * until cleared, so a month's charge is the growth between readings, with a new start after a
 * clear. The fixture sets Japan's time zone, because a reading's date decides its month. WholeYen,
 * which turns a port's answer into a number, is tested on its own.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "history/Months.h"
#include "support/ScopedEnv.h"

namespace k58::history {
namespace {

// The months are Japan's here, whatever the machine's zone.
class InJapan : public ::testing::Test {
 protected:
  // The zone member is set before this body runs, so tzset already finds Asia/Tokyo in TZ.
  InJapan() { ::tzset(); }
  ~InJapan() override { ::tzset(); }
  ScopedEnv zone{"TZ", "Asia/Tokyo"};
};

// TEL1's accumulated charge only, the other ports at 0.
ChargeReading Tel1(const char* date, const char* accumulated, unsigned cleared = 0) {
  ChargeReading reading;
  reading.date = date;
  reading.accumulated = {"0", accumulated, "0"};
  reading.lastCall = {"0", "0", "0"};
  // Bit n marks a clear of port n that followed this reading, so it affects how the next reading
  // is counted, not this one.
  reading.clearedPorts = cleared;
  return reading;
}

// A month's tel1 is also its expected total, since Tel1 leaves the other ports at 0. The count
// takes in readings whose charge could not be used, as long as their date could be read.
struct Expected {
  std::string month;
  std::int64_t tel1;
  int readings;
};

struct MonthCase {
  const char* name;
  std::vector<ChargeReading> readings;
  std::vector<Expected> months;
};

// TEL1 is port 1, so its bit has the value 2.
constexpr unsigned kTel1 = 1u << 1;

TEST_F(InJapan, MonthsSumTheGrowthBetweenReadings) {
  // With readings of 500, 900 and a clear, 0, then 300 in February, January gets 500 + 400 + 0 =
  // 900 and February 300. A drop from 500 to 70 without a clear counts the 70 as new: 570. An
  // unreadable answer between 500 and 650 is passed over, and the growth of 150 is taken from the
  // last readable value: 650. When a clear comes before the unreadable answer, the next value
  // counts from 0: 500 + 60 = 560.
  const std::vector<MonthCase> cases = {
      {"the first reading brings what was accumulated before it",
       {Tel1("2026-01-10T10:00:00+09:00", "500")},
       {{"2026-01", 500, 1}}},
      {"growth between readings counts in the month of the later one",
       {Tel1("2026-01-10T10:00:00+09:00", "500"), Tel1("2026-01-20T10:00:00+09:00", "800"),
        Tel1("2026-02-03T10:00:00+09:00", "1000")},
       {{"2026-01", 800, 2}, {"2026-02", 200, 1}}},
      {"a clear starts the port from 0 again",
       {Tel1("2026-01-10T10:00:00+09:00", "500"),
        Tel1("2026-01-31T18:00:00+09:00", "900", kTel1),
        Tel1("2026-01-31T18:00:01+09:00", "0"), Tel1("2026-02-10T10:00:00+09:00", "300")},
       {{"2026-01", 900, 3}, {"2026-02", 300, 1}}},
      {"calls between the reading before a clear and the next count after it",
       {Tel1("2026-03-01T09:00:00+09:00", "100", kTel1), Tel1("2026-03-05T09:00:00+09:00", "40")},
       {{"2026-03", 140, 2}}},
      {"a counter found lower without a clear was cleared elsewhere: a new span",
       {Tel1("2026-01-10T10:00:00+09:00", "500"), Tel1("2026-01-20T10:00:00+09:00", "70")},
       {{"2026-01", 570, 2}}},
      {"a month without readings is a row with nothing in it",
       {Tel1("2026-01-10T10:00:00+09:00", "100"), Tel1("2026-03-10T10:00:00+09:00", "250")},
       {{"2026-01", 100, 1}, {"2026-02", 0, 0}, {"2026-03", 150, 1}}},
      {"across midnight at the month's end in Japan time",
       {Tel1("2026-01-31T23:59:59+09:00", "100"), Tel1("2026-02-01T00:00:00+09:00", "130")},
       {{"2026-01", 100, 1}, {"2026-02", 30, 1}}},
      {"a reading dated in UTC falls in Japan's month",
       {Tel1("2026-01-31T14:59:59Z", "100"), Tel1("2026-01-31T15:00:00Z", "130")},
       {{"2026-01", 100, 1}, {"2026-02", 30, 1}}},
      {"across the year's end",
       {Tel1("2026-12-31T23:00:00+09:00", "10"), Tel1("2027-01-01T01:00:00+09:00", "25")},
       {{"2026-12", 10, 1}, {"2027-01", 15, 1}}},
      {"an answer that is no number leaves that port out of the reading",
       {Tel1("2026-01-10T10:00:00+09:00", "500"), Tel1("2026-01-15T10:00:00+09:00", "ERROR"),
        Tel1("2026-01-20T10:00:00+09:00", "650")},
       {{"2026-01", 650, 3}}},
      {"a charge below 0 is no value",
       {Tel1("2026-01-10T10:00:00+09:00", "500"), Tel1("2026-01-15T10:00:00+09:00", "-20"),
        Tel1("2026-01-20T10:00:00+09:00", "650")},
       {{"2026-01", 650, 3}}},
      {"a clear before an unreadable answer still restarts the next readable one",
       {Tel1("2026-01-10T10:00:00+09:00", "500", kTel1), Tel1("2026-01-11T10:00:00+09:00", "?"),
        Tel1("2026-01-20T10:00:00+09:00", "60")},
       {{"2026-01", 560, 3}}},
      {"a clear of another port leaves TEL1 counting on",
       {Tel1("2026-01-10T10:00:00+09:00", "500", 1u << 2),
        Tel1("2026-01-20T10:00:00+09:00", "650")},
       {{"2026-01", 650, 2}}},
      {"a reading whose date cannot be read is left out",
       {Tel1("2026-01-10T10:00:00+09:00", "500"), Tel1("yesterday", "9999")},
       {{"2026-01", 500, 1}}},
      {"no readings, no months", {}, {}},
  };
  for (const MonthCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<MonthCharges> months = Months(c.readings);
    // Stops the test on a wrong count, because the loop below indexes both lists by the same i.
    ASSERT_EQ(months.size(), c.months.size());
    for (std::size_t i = 0; i < months.size(); ++i) {
      EXPECT_EQ(months[i].month, c.months[i].month);
      EXPECT_EQ(months[i].yen[1], c.months[i].tel1);
      EXPECT_EQ(months[i].total, c.months[i].tel1);
      EXPECT_EQ(months[i].readings, c.months[i].readings);
    }
  }
}

TEST_F(InJapan, EachPortHasItsOwnSpansAndTheTotalAddsThem) {
  // 0b001 clears port 0 alone. It therefore starts again and gives 300 + 20 = 320, while the other
  // two add their growth: 1200 + 100 = 1300 and 10 + 5 = 15.
  ChargeReading first{"2026-05-01T10:00:00+09:00", {"0", "0", "0"}, {"300", "1200", "10"}, 0b001};
  ChargeReading second{"2026-05-02T10:00:00+09:00", {"0", "0", "0"}, {"20", "1300", "15"}, 0};
  const std::vector<MonthCharges> months = Months({first, second});
  ASSERT_EQ(months.size(), 1u);
  EXPECT_EQ(months[0].yen[0], 320);   // the data port cleared after the first
  EXPECT_EQ(months[0].yen[1], 1300);  // TEL1 grew by 100
  EXPECT_EQ(months[0].yen[2], 15);
  EXPECT_EQ(months[0].total, 1635);
}

// Blanks around a number are allowed, but a fraction or an empty text gives no value. That differs
// from "0", which is a real charge of 0. A number too large for 64 bits gives no value either.
// Negative numbers are read as they stand; leaving them out of the sums is up to Months.
TEST(WholeYen, TakesWholeNumbersOnly) {
  EXPECT_EQ(WholeYen(" 1200 "), 1200);
  EXPECT_EQ(WholeYen("0"), 0);
  EXPECT_FALSE(WholeYen(""));
  EXPECT_FALSE(WholeYen("12.5"));
  EXPECT_EQ(WholeYen("-3"), -3);
  EXPECT_FALSE(WholeYen("99999999999999999999"));
}

}  // namespace
}  // namespace k58::history
