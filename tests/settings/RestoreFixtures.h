#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

}  // namespace k58::test
