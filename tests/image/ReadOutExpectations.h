#pragma once

#include <string>
#include <vector>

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

}  // namespace k58::test
