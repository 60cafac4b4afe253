#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "image/SettingsImage.h"

// What the read-out must do, written out from the adapter's point of view and
// independent of the read-out's own table. Firmware versions are in hundredths
// (1.40 is 140) so that these expectations do not lean on the float gates.
namespace k58::test {

// The exact query lines, in order, for a firmware version.
std::vector<std::string> ExpectedQueries(int versionHundredths);

// A register that older firmware lacks, and what the read-out does then.
struct GatedRegister {
  std::string reg;
  int sinceHundredths;
  bool minusOne;  // false: left as it was
};
const std::vector<GatedRegister>& GatedRegisters();

// The registers whose values the answer to a query line carries.
std::vector<std::string> RegistersOf(const std::string& query);

// A marker in every entry, so that "left as it was" is told apart from a
// stored 0 or empty value.
SettingsImage MarkedImage();
bool IsMarked(const SettingsImage& image, std::string_view reg);

// After a successful read-out at this firmware: every register the firmware
// lacks holds -1 or its marker, every other one satisfies `holdsAnswer`.
void ExpectFilledImage(
    const SettingsImage& image, int versionHundredths,
    const std::function<::testing::AssertionResult(const std::string&)>& holdsAnswer);

}  // namespace k58::test
