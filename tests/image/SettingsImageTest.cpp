/*
 * Checks the in-memory set of device registers and the helpers around it. Registers are looked up
 * by their command spelling and read through the accessor for their kind: whole numbers, text or
 * addresses. The first tests pin the table of registers and its starting values, the next ones the
 * errors and copying, and the last ones the mapping from a first-port register to another port's
 * and the comparison of firmware versions. Misuse must surface as std::logic_error, so a misspelt
 * register can't pass unnoticed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "image/AnswerValues.h"
#include "image/Firmware.h"
#include "image/SettingsImage.h"

namespace k58 {
namespace {

// Both ends are included: prefix "$M" with 1 to 7 gives "$M1" up to "$M7", and a from above to
// gives an empty list.
std::vector<std::string> Numbered(const std::string& prefix, int from, int to,
                                  const std::string& suffix = "") {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) names.push_back(prefix + std::to_string(i) + suffix);
  return names;
}

// Every register the dialogs and the read-out use, by kind.
TEST(SettingsImage, HoldsEveryRegisterWithItsKind) {
  struct Group {
    EntryKind kind;
    std::vector<std::string> regs;
  };
  // The order matters, because the numbered series below are appended by position: index 1 is
  // Number, 3 is Text and 4 is Address. A group inserted before these would send the series to the
  // wrong kind.
  std::vector<Group> groups = {
      {EntryKind::Digit,
       {"$A1",  "$B1",  "$A8",  "$B8", "$A9", "$B9", "$A10", "$B10", "$A11", "$B11", "$A12",
        "$B12", "$A13", "$B13", "$N5", "$A5", "$B5", "$N6",  "$A6",  "$B6",  "$N9"}},
      {EntryKind::Number,
       {"&H1",  "&H2",  "\\T1/2*", "\\T2/2*", "\\T1/1*", "\\T2/1*", "$A15", "$B15", "$A16", "$B16",
        "$A17", "$B17", "$A18",    "$B18",    "$A19",    "$B19",    "$A23", "$B23", "$A24", "$B24",
        "$A29", "$B29", "$A30",    "$B30",    "C0",      "C1",      "C2",   "$E0",  "&D",   "$N10",
        "$D12", "$N13", "$N14",    "$D2",     "$D3",     "$D5",     "$D6",  "$D7",  "$D8",  "$Z5",
        "$D64", "$D65", "$D73",    "$D74",    "$D75",    "$D80"}},
      {EntryKind::StrictNumber, {"$N21", "$A21", "$B21", "$N22", "$A22", "$B22"}},
      {EntryKind::Text,
       {"$E1", "$E2", "$E3", "$N20", "$A20", "$B20", "$D11", "$Y0", "$Y1", "$Y2", "#ZA", "#ZB"}},
      {EntryKind::Address, {"#ZN", "$Z0", "$Z1", "$Z2"}},
  };
  for (auto& reg : Numbered("$M", 1, 7)) groups[1].regs.push_back(reg);
  for (auto& reg : Numbered("&Z", 10, 29)) groups[4].regs.push_back(reg);
  for (auto& reg : Numbered("#ZA", 0, 7)) groups[3].regs.push_back(reg);
  for (auto& reg : Numbered("#ZB", 0, 7)) groups[3].regs.push_back(reg);

  const SettingsImage image;
  std::size_t total = 0;
  for (const auto& group : groups) {
    for (const auto& reg : group.regs) {
      // This has to stop the test on failure, since KindOf throws for a register the image doesn't
      // hold.
      ASSERT_TRUE(image.Has(reg)) << reg;
      EXPECT_EQ(image.KindOf(reg), group.kind) << reg;
    }
    // The sum equals the table size only if no register is listed twice above; a duplicate would
    // fail the final check even with a correct table.
    total += group.regs.size();
  }
  // Nothing besides them.
  EXPECT_EQ(SettingsImage::Entries().size(), total);
}

TEST(SettingsImage, StartsWithZeroEmptyAndVersionZero) {
  const SettingsImage image;
  for (const auto& def : SettingsImage::Entries()) {
    // The three numeric kinds, Digit, Number and StrictNumber, share the Int accessor and so fall
    // to the default branch.
    switch (def.kind) {
      case EntryKind::Text:
        EXPECT_EQ(image.Text(def.reg), "") << def.reg;
        break;
      case EntryKind::Address:
        EXPECT_EQ(image.Address(def.reg), AddressValue{}) << def.reg;
        break;
      default:
        EXPECT_EQ(image.Int(def.reg), 0) << def.reg;
        break;
    }
  }
  EXPECT_EQ(image.Ati3, "");
  EXPECT_EQ(image.Ati4, "");
  EXPECT_EQ(image.RomVersion, 0.0f);
}

TEST(SettingsImage, UnknownRegisterOrWrongTypeIsAProgrammingError) {
  SettingsImage image;
  // The const reference selects the read-only accessors, so that both they and the writable ones
  // are shown to throw.
  const SettingsImage& constImage = image;
  EXPECT_FALSE(image.Has("$A99"));
  EXPECT_FALSE(image.Has("$a8"));  // spelt as the commands spell it, not any case
  EXPECT_FALSE(image.Has(""));
  EXPECT_THROW(image.Int("$A99"), std::logic_error);
  EXPECT_THROW(constImage.Int("$N8"), std::logic_error);
  // The identification texts and the ROM version are plain members of the image, not registers, so
  // the lookup doesn't know them.
  EXPECT_THROW(image.KindOf("ATI3"), std::logic_error);
  // From here on the registers exist but are asked for as another type: "$A8" is a Digit, "$D11" a
  // Text, "#ZN" an Address and "$N9" a Digit.
  EXPECT_THROW(image.Text("$A8"), std::logic_error);
  EXPECT_THROW(constImage.Address("$D11"), std::logic_error);
  EXPECT_THROW(image.Int("#ZN"), std::logic_error);
  EXPECT_THROW(image.Address("$N9"), std::logic_error);
  // A failed lookup adds nothing.
  EXPECT_FALSE(image.Has("$A99"));
}

TEST(SettingsImage, CopiesAreIndependent) {
  SettingsImage a;
  a.Int("$A8") = 1;
  a.Text("$D11") = "0312345678";
  a.Address("&Z13") = {"0612345678", "12"};
  a.RomVersion = 1.4f;
  SettingsImage b = a;
  b.Int("$A8") = 0;
  // Only half of the address changes in the copy. The original must keep "12", which would fail if
  // the two images shared their storage.
  b.Address("&Z13").subAddress = "99";
  EXPECT_EQ(a.Int("$A8"), 1);
  EXPECT_EQ(a.Address("&Z13"), (AddressValue{"0612345678", "12"}));
  EXPECT_EQ(b.Text("$D11"), "0312345678");
  EXPECT_EQ(b.RomVersion, 1.4f);
  // Assignment onto an image already filled must replace its old values, so "99" now shows up in
  // a.
  a = b;
  EXPECT_EQ(a.Address("&Z13").subAddress, "99");
}

TEST(PortRegister, SpellsEachPortsRegister) {
  struct Case {
    const char* tel1;
    int port;
    const char* expected;
  };
  // Port 1 gives the register back unchanged; ports 0 and 2 swap the part that names the port.
  // Mostly that is a letter, as in "$A8" to "$B8", but "C1" changes its digit, "\\T1/1*" the digit
  // after the T, and "&Z13" moves up by ten to "&Z23".
  const Case cases[] = {
      {"$A8", 2, "$B8"},         {"$A8", 1, "$A8"},         {"$A5", 0, "$N5"},
      {"$A20", 0, "$N20"},       {"$A21", 2, "$B21"},       {"&H1", 2, "&H2"},
      {"\\T1/1*", 2, "\\T2/1*"}, {"\\T1/2*", 1, "\\T1/2*"}, {"C1", 0, "C0"},
      {"C1", 2, "C2"},           {"#ZA3", 2, "#ZB3"},       {"#ZA", 0, "#ZN"},
      {"#ZA", 2, "#ZB"},         {"&Z13", 2, "&Z23"},       {"&Z10", 1, "&Z10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PortRegister(c.tel1, c.port), c.expected) << c.tel1 << " port " << c.port;
  }
}

// The input must be the port 1 spelling of a register that exists per port, and the port must be
// 0, 1 or 2. "$B8" is a real register yet is refused even for port 1, and "$D2" is refused because
// it has no per-port forms.
TEST(PortRegister, RejectsOtherSpellingsAndPorts) {
  EXPECT_THROW(PortRegister("$B8", 1), std::logic_error);
  EXPECT_THROW(PortRegister("$N5", 2), std::logic_error);
  EXPECT_THROW(PortRegister("$D2", 1), std::logic_error);
  EXPECT_THROW(PortRegister("&H2", 1), std::logic_error);
  EXPECT_THROW(PortRegister("", 1), std::logic_error);
  EXPECT_THROW(PortRegister("$A8", 3), std::logic_error);
  EXPECT_THROW(PortRegister("$A8", -1), std::logic_error);
}

// The version a text gives must reach exactly the thresholds it names.
TEST(FirmwareReaches, ComparesVersionsFromTheIdentificationInSinglePrecision) {
  // The threshold is a float, so the parsed version must be one too. As a double, 1.1 lies just
  // below 1.1f, which is about 1.10000002, and "V1.10" would then miss its own threshold.
  struct Case {
    const char* ati3;
    float threshold;
    bool reaches;
  };
  const Case cases[] = {
      {"ROM Version V1.10", kFirmware11, true},  {"ROM Version V1.1", kFirmware11, true},
      {"ROM Version V1.09", kFirmware11, false}, {"ROM Version V1.00", kFirmware11, false},
      {"ROM Version V1.20", kFirmware12, true},  {"ROM Version V1.19", kFirmware12, false},
      {"ROM Version V1.30", kFirmware13, true},  {"ROM Version V1.40", kFirmware14, true},
      {"ROM Version V1.39", kFirmware14, false}, {"ROM Version V1.50", kFirmware15, true},
      {"ROM Version V1.60", kFirmware16, true},  {"ROM Version V1.59", kFirmware16, false},
      {"ROM Version V2.00", kFirmware16, true},  {"ROM Version V0.00", kFirmware11, false},
  };
  for (const Case& c : cases) {
    auto version = answer::VersionFromIdentification(c.ati3);
    // The parse result may be empty, so it is checked before being dereferenced.
    ASSERT_TRUE(version) << c.ati3;
    EXPECT_EQ(FirmwareReaches(*version, c.threshold), c.reaches) << c.ati3;
  }
}

}  // namespace
}  // namespace k58
