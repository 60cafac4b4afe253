/*
 * Plays an adapter that answers query lines from a table of register values. The constructor fills
 * the table from SettingsImage::Entries(), Answer looks a line up and Framed wraps the result in
 * echo and final code. Tests may change the public tables after construction; Answer reads them at
 * each call, and ExpectedInt and ExpectedAddress derive from the same values what the image should
 * hold.
 */
#include "FakeAdapter.h"

#include <cmath>

#include "ReadOutExpectations.h"

namespace k58::test {

std::string InfoLine(const std::string& line) { return "\r\n" + line + "\r\n"; }

FakeAdapter::FakeAdapter(std::string v, bool e, bool verb)
    : version(std::move(v)),
      versionHundredths(static_cast<int>(std::lround(std::stod(version) * 100))),
      echo(e),
      verbose(verb) {
  int i = 0;
  for (const auto& def : SettingsImage::Entries()) {
    ++i;
    const std::string reg(def.reg);
    switch (def.kind) {
      case EntryKind::Digit:
        // One character, as a digit entry is read from a single character.
        values[reg] = std::to_string(i % 10);
        break;
      case EntryKind::Number:
        values[reg] = std::to_string(100 + i);
        break;
      case EntryKind::StrictNumber:
        values[reg] = std::to_string(i % 8);
        break;
      case EntryKind::Text:
        values[reg] = "03" + std::to_string(4000000 + 7 * i);
        break;
      case EntryKind::Address:
        values[reg] = "06" + std::to_string(50000000 + 3 * i) + "/" + std::to_string(10 + i);
        break;
    }
  }
  // Replaces the single digit set above, so that the two-character reading is exercised.
  values["$N9"] = "10";
}

bool FakeAdapter::Knows(const std::string& reg) const {
  for (const auto& g : GatedRegisters()) {
    if (g.reg == reg && versionHundredths < g.sinceHundredths) return false;
  }
  return values.count(reg) != 0;
}

std::string FakeAdapter::Framed(const std::string& line, const std::string& info, bool ok) const {
  std::string answer = echo ? line + "\r" : "";
  answer += info;
  if (ok) {
    answer += verbose ? "\r\nOK\r\n" : "0\r";
  } else {
    answer += verbose ? "\r\nERROR\r\n" : "\r\n4\r";
  }
  return answer;
}

std::string FakeAdapter::Answer(const std::string& line) const {
  // The order decides when a line is in several tables: silence wins over ERROR, and ERROR over
  // replaced text.
  if (silentOn.count(line)) return "";
  if (errorOn.count(line)) return Framed(line, "", false);
  if (auto it = infoOverride.find(line); it != infoOverride.end()) {
    return Framed(line, it->second, true);
  }
  if (line == "ATI3") return Framed(line, InfoLine("ATI3 = ROM Version V" + version), true);
  if (line == "ATI4") return Framed(line, InfoLine("ATI4 = QNT MILTO K-58TA"), true);
  if (line == "AT$N0") {
    std::string info;
    for (int n = 1; n <= 10; ++n) {
      const std::string reg = "$N" + std::to_string(n);
      const auto it = values.find(reg);
      info += InfoLine("AT" + reg + " = " + (it != values.end() ? it->second : "0"));
    }
    return Framed(line, info, true);
  }
  if (line.size() > 3 && line.starts_with("AT") && line.back() == '?') {
    // Drops "AT" and the "?": "AT$D2?" has 6 characters, so 3 are taken from position 2, giving
    // "$D2".
    const std::string reg = line.substr(2, line.size() - 3);
    if (Knows(reg)) return Framed(line, InfoLine("AT" + reg + " = " + values.at(reg)), true);
  }
  return Framed(line, "", false);
}

std::int16_t FakeAdapter::ExpectedInt(const std::string& reg) const {
  const std::string& v = values.at(reg);
  // A digit entry keeps the first character of the answer, but $N9 is read in full. The rest goes
  // through std::stoi, which throws on text such as "none".
  if (reg != "$N9" && SettingsImage().KindOf(reg) == EntryKind::Digit) {
    return static_cast<std::int16_t>(v.at(0) - '0');
  }
  return static_cast<std::int16_t>(std::stoi(v));
}

AddressValue FakeAdapter::ExpectedAddress(const std::string& reg) const {
  const std::string& v = values.at(reg);
  const auto slash = v.find('/');
  if (slash == std::string::npos) return {v, ""};
  return {v.substr(0, slash), v.substr(slash + 1)};
}

}  // namespace k58::test
