/*
 * Spells out which queries a read-out sends for a firmware version and what the image holds
 * afterwards. ExpectedQueries gives the lines in order, RegistersOf maps a line back to its
 * registers, and GatedRegisters names those that need newer firmware. A test fills an image with
 * MarkedImage, runs the read-out and passes the image to ExpectFilledImage, which uses IsMarked to
 * find entries left alone.
 */
#include "ReadOutExpectations.h"

#include <set>

namespace k58::test {

namespace {

void AddPorts(std::vector<std::string>& q, std::initializer_list<const char*> numbers) {
  // The letter is the outer loop: the full list for A comes before the one for B.
  for (char letter : {'A', 'B'}) {
    for (const char* n : numbers) q.push_back(std::string("AT$") + letter + n + "?");
  }
}

}  // namespace

// The unconditional lines add up to 109. The gates add 3 lines at 110, 9 at 120, 6 at 130, 1 at
// 140, 2 at 150 and 2 at 160, which makes 132.
std::vector<std::string> ExpectedQueries(int v) {
  std::vector<std::string> q = {"ATI3",  "ATI4",  "AT$D2?", "AT$D3?",
                                "AT$N0", "AT&D?", "AT&H1?", "AT&H2?"};
  for (int port = 1; port <= 2; ++port) {
    for (int i = 0; i < 10; ++i)
      q.push_back("AT&Z" + std::to_string(port) + std::to_string(i) + "?");
  }
  AddPorts(q, {"1", "5", "6", "8", "9", "10", "11", "12", "13"});
  q.insert(q.end(), {"ATC0?", "ATC1?", "ATC2?", "AT#ZN?", "AT\\T1/2*?", "AT\\T2/2*?", "AT\\T1/1*?",
                     "AT\\T2/1*?", "AT$D11?"});
  for (int i = 1; i <= 7; ++i) q.push_back("AT$M" + std::to_string(i) + "?");
  q.insert(q.end(), {"AT$D5?", "AT$D6?", "AT$D7?", "AT$D8?", "AT$Z5?", "AT$Z0?", "AT$Z1?", "AT$Z2?",
                     "AT$Y0?", "AT$Y1?", "AT$Y2?", "AT$D64?", "AT$D73?", "AT$D74?", "AT$D75?"});
  for (char letter : {'A', 'B'}) {
    for (const char* n : {"15", "16", "17", "18"})
      q.push_back(std::string("AT$") + letter + n + "?");
    // Sits inside the port loop, so $A19 comes before $B15.
    if (v >= 110) q.push_back(std::string("AT$") + letter + "19?");
  }
  q.insert(q.end(), {"AT$N20?", "AT$A20?", "AT$B20?"});
  for (char letter : {'A', 'B'}) {
    for (int i = 0; i < 8; ++i) q.push_back(std::string("AT#Z") + letter + std::to_string(i) + "?");
    q.push_back(std::string("AT#Z") + letter + "?");
  }
  q.insert(q.end(), {"AT$N10?", "AT$D12?", "AT$D65?"});
  if (v >= 110) q.push_back("AT$D80?");
  // The order of the lines is not the order of the versions: $E3 needs 140 but is asked before the
  // group that needs 120.
  if (v >= 140) q.push_back("AT$E3?");
  if (v >= 120) {
    q.insert(q.end(), {"AT$E0?", "AT$E1?", "AT$E2?", "AT$N21?", "AT$N22?", "AT$A21?", "AT$A22?",
                       "AT$B21?", "AT$B22?"});
  }
  if (v >= 130) {
    AddPorts(q, {"23", "24"});
    q.insert(q.end(), {"AT$N13?", "AT$N14?"});
  }
  if (v >= 150) q.insert(q.end(), {"AT$A29?", "AT$B29?"});
  if (v >= 160) q.insert(q.end(), {"AT$A30?", "AT$B30?"});
  return q;
}

const std::vector<GatedRegister>& GatedRegisters() {
  // Must agree with the gates in ExpectedQueries: the 23 registers here are the 23 lines that 1.60
  // adds to the 109 of 1.00. The static vector keeps the returned reference valid.
  static const std::vector<GatedRegister> gated = {
      {"$A19", 110, true},  {"$B19", 110, true},  {"$D80", 110, true},  {"$E0", 120, false},
      {"$E1", 120, false},  {"$E2", 120, false},  {"$N21", 120, false}, {"$A21", 120, false},
      {"$B21", 120, false}, {"$N22", 120, false}, {"$A22", 120, false}, {"$B22", 120, false},
      {"$A23", 130, true},  {"$B23", 130, true},  {"$A24", 130, true},  {"$B24", 130, true},
      {"$N13", 130, true},  {"$N14", 130, true},  {"$E3", 140, false},  {"$A29", 150, true},
      {"$B29", 150, true},  {"$A30", 160, true},  {"$B30", 160, true},
  };
  return gated;
}

std::vector<std::string> RegistersOf(const std::string& query) {
  // The list query is the one line here that carries several registers; the identification lines
  // carry none, as their texts are not entries.
  if (query == "AT$N0") return {"$N5", "$N6", "$N9"};
  if (query == "ATI3" || query == "ATI4") return {};
  std::string reg = query.substr(2);  // without "AT"
  if (!reg.empty() && reg.back() == '?') reg.pop_back();
  return {reg};
}

// RomVersion gets no marker, so a test that cares about it must set or check it itself.
SettingsImage MarkedImage() {
  SettingsImage image;
  for (const auto& def : SettingsImage::Entries()) {
    switch (def.kind) {
      case EntryKind::Text:
        image.Text(def.reg) = "old";
        break;
      case EntryKind::Address:
        image.Address(def.reg) = {"old", "old-sub"};
        break;
      default:
        image.Int(def.reg) = 777;
        break;
    }
  }
  image.Ati3 = "old";
  image.Ati4 = "old";
  return image;
}

bool IsMarked(const SettingsImage& image, std::string_view reg) {
  switch (image.KindOf(reg)) {
    case EntryKind::Text:
      return image.Text(reg) == "old";
    case EntryKind::Address:
      return image.Address(reg) == AddressValue{"old", "old-sub"};
    default:
      return image.Int(reg) == 777;
  }
}

void ExpectFilledImage(
    const SettingsImage& image, int versionHundredths,
    const std::function<::testing::AssertionResult(const std::string&)>& holdsAnswer) {
  std::set<std::string> gatedOff;
  for (const auto& g : GatedRegisters()) {
    // The first firmware that has a register counts as having it: at 110, $A19 is expected to hold
    // its answer.
    if (versionHundredths >= g.sinceHundredths) continue;
    gatedOff.insert(g.reg);
    if (g.minusOne) {
      EXPECT_EQ(image.Int(g.reg), -1) << g.reg;
    } else {
      EXPECT_TRUE(IsMarked(image, g.reg)) << g.reg << " was not left as it was";
    }
  }
  for (const auto& def : SettingsImage::Entries()) {
    const std::string reg(def.reg);
    // Registers dealt with above are skipped, since no answer exists to compare them with.
    if (!gatedOff.count(reg)) {
      EXPECT_TRUE(holdsAnswer(reg));
    }
  }
}

}  // namespace k58::test
