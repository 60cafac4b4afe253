#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "SettingsFixtures.h"
#include "settings/Restore.h"
#include "support/RecordingSender.h"

namespace k58::test {

// Where a restore of `backup` onto `target` sends the second dialog's third
// line, the line a test makes fail: the second dialog has taken two lines by
// then and the first all of its own.
struct SecondDialogThirdLine {
  std::vector<std::string> all;   // every line of the restore when nothing fails
  std::size_t firstOfSecond = 0;  // where the second dialog's lines begin in `all`
  std::size_t at = 0;             // firstOfSecond + 2
  std::string line;               // all[at], or empty when the restore is shorter
};

inline SecondDialogThirdLine ThirdLineOfSecondDialog(const SettingsImage& backup,
                                                     const SettingsImage& target) {
  RecordingSender sender;
  SecondDialogThirdLine found;
  found.firstOfSecond = Restore(backup, target, sender).groups[0].sent.size();
  found.all = sender.lines;
  found.at = found.firstOfSecond + 2;
  if (found.at < found.all.size()) found.line = found.all[found.at];
  return found;
}

// A restore of a full image onto an adapter holding the same, which refuses
// the second dialog's third line.
class RefusedAtTheSecondDialogsThirdLine : public ::testing::Test {
 protected:
  void SetUp() override {
    third = ThirdLineOfSecondDialog(backup, target);
    ASSERT_LT(third.at, third.all.size());
    sender.failOn = third.line;
    outcome = Restore(backup, target, sender);
  }

  const SettingsImage backup = WritableImage("1.60");
  const SettingsImage target = WritableImage("1.60");
  SecondDialogThirdLine third;
  RecordingSender sender;
  RestoreOutcome outcome;
};

}  // namespace k58::test
