/*
 * Stores one value per adapter register and finds it by the register's name. A constant table
 * gives each register its kind; a copy sorted by name fixes the order, and values_ holds the
 * values in that same order, so the index found in the sorted table is also the index of the
 * value. The constructor sets the type of each value from its kind, and the accessors throw
 * std::logic_error for an unknown name or a different type. PortRegister stands apart from the
 * image and only turns the name of a TEL1 register into that of the same setting on another port.
 */
#include "image/SettingsImage.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace k58 {

namespace {

using K = EntryKind;

// Grouped as the dialogs show them; Entries() hands them out sorted.
// clang-format off
constexpr std::array kDefinitions = {
    // TEL port settings, TEL1 then TEL2.
    EntryDefinition{"$A1", K::Digit}, EntryDefinition{"$B1", K::Digit},
    EntryDefinition{"&H1", K::Number}, EntryDefinition{"&H2", K::Number},
    EntryDefinition{"$A8", K::Digit}, EntryDefinition{"$B8", K::Digit},
    EntryDefinition{"$A9", K::Digit}, EntryDefinition{"$B9", K::Digit},
    EntryDefinition{"$A10", K::Digit}, EntryDefinition{"$B10", K::Digit},
    EntryDefinition{"$A11", K::Digit}, EntryDefinition{"$B11", K::Digit},
    EntryDefinition{"$A12", K::Digit}, EntryDefinition{"$B12", K::Digit},
    EntryDefinition{"$A13", K::Digit}, EntryDefinition{"$B13", K::Digit},
    EntryDefinition{"\\T1/2*", K::Number}, EntryDefinition{"\\T2/2*", K::Number},
    EntryDefinition{"\\T1/1*", K::Number}, EntryDefinition{"\\T2/1*", K::Number},
    EntryDefinition{"$A15", K::Number}, EntryDefinition{"$B15", K::Number},
    EntryDefinition{"$A16", K::Number}, EntryDefinition{"$B16", K::Number},
    EntryDefinition{"$A17", K::Number}, EntryDefinition{"$B17", K::Number},
    EntryDefinition{"$A18", K::Number}, EntryDefinition{"$B18", K::Number},
    EntryDefinition{"$A19", K::Number}, EntryDefinition{"$B19", K::Number},
    EntryDefinition{"$A23", K::Number}, EntryDefinition{"$B23", K::Number},
    EntryDefinition{"$A24", K::Number}, EntryDefinition{"$B24", K::Number},
    EntryDefinition{"$A29", K::Number}, EntryDefinition{"$B29", K::Number},
    EntryDefinition{"$A30", K::Number}, EntryDefinition{"$B30", K::Number},
    // Port common settings: data port, TEL1, TEL2.
    EntryDefinition{"C0", K::Number}, EntryDefinition{"C1", K::Number},
    EntryDefinition{"C2", K::Number},
    EntryDefinition{"$N5", K::Digit}, EntryDefinition{"$A5", K::Digit},
    EntryDefinition{"$B5", K::Digit},
    EntryDefinition{"$N6", K::Digit}, EntryDefinition{"$A6", K::Digit},
    EntryDefinition{"$B6", K::Digit},
    EntryDefinition{"$E0", K::Number},
    EntryDefinition{"$E1", K::Text}, EntryDefinition{"$E2", K::Text},
    EntryDefinition{"$E3", K::Text},
    EntryDefinition{"$N21", K::StrictNumber}, EntryDefinition{"$A21", K::StrictNumber},
    EntryDefinition{"$B21", K::StrictNumber},
    EntryDefinition{"$N22", K::StrictNumber}, EntryDefinition{"$A22", K::StrictNumber},
    EntryDefinition{"$B22", K::StrictNumber},
    // Data port settings.
    EntryDefinition{"$N9", K::Digit}, EntryDefinition{"&D", K::Number},
    EntryDefinition{"#ZN", K::Address}, EntryDefinition{"$N20", K::Text},
    EntryDefinition{"$M1", K::Number}, EntryDefinition{"$M2", K::Number},
    EntryDefinition{"$M3", K::Number}, EntryDefinition{"$M4", K::Number},
    EntryDefinition{"$M5", K::Number}, EntryDefinition{"$M6", K::Number},
    EntryDefinition{"$M7", K::Number},
    EntryDefinition{"$N10", K::Number}, EntryDefinition{"$D12", K::Number},
    EntryDefinition{"$N13", K::Number}, EntryDefinition{"$N14", K::Number},
    // TEL1/2 common settings.
    EntryDefinition{"$D2", K::Number}, EntryDefinition{"$D3", K::Number},
    EntryDefinition{"$D5", K::Number}, EntryDefinition{"$D6", K::Number},
    EntryDefinition{"$D7", K::Number}, EntryDefinition{"$D8", K::Number},
    EntryDefinition{"$D11", K::Text}, EntryDefinition{"$Z5", K::Number},
    EntryDefinition{"$Z0", K::Address}, EntryDefinition{"$Z1", K::Address},
    EntryDefinition{"$Z2", K::Address},
    EntryDefinition{"$Y0", K::Text}, EntryDefinition{"$Y1", K::Text},
    EntryDefinition{"$Y2", K::Text},
    EntryDefinition{"$D64", K::Number}, EntryDefinition{"$D65", K::Number},
    EntryDefinition{"$D73", K::Number}, EntryDefinition{"$D74", K::Number},
    EntryDefinition{"$D75", K::Number}, EntryDefinition{"$D80", K::Number},
    // Speed dials, TEL1's entries 0 to 9, then TEL2's.
    EntryDefinition{"&Z10", K::Address}, EntryDefinition{"&Z11", K::Address},
    EntryDefinition{"&Z12", K::Address}, EntryDefinition{"&Z13", K::Address},
    EntryDefinition{"&Z14", K::Address}, EntryDefinition{"&Z15", K::Address},
    EntryDefinition{"&Z16", K::Address}, EntryDefinition{"&Z17", K::Address},
    EntryDefinition{"&Z18", K::Address}, EntryDefinition{"&Z19", K::Address},
    EntryDefinition{"&Z20", K::Address}, EntryDefinition{"&Z21", K::Address},
    EntryDefinition{"&Z22", K::Address}, EntryDefinition{"&Z23", K::Address},
    EntryDefinition{"&Z24", K::Address}, EntryDefinition{"&Z25", K::Address},
    EntryDefinition{"&Z26", K::Address}, EntryDefinition{"&Z27", K::Address},
    EntryDefinition{"&Z28", K::Address}, EntryDefinition{"&Z29", K::Address},
    // Self addresses: calling numbers, own addresses and sub-addresses.
    EntryDefinition{"$A20", K::Text}, EntryDefinition{"$B20", K::Text},
    EntryDefinition{"#ZA0", K::Text}, EntryDefinition{"#ZA1", K::Text},
    EntryDefinition{"#ZA2", K::Text}, EntryDefinition{"#ZA3", K::Text},
    EntryDefinition{"#ZA4", K::Text}, EntryDefinition{"#ZA5", K::Text},
    EntryDefinition{"#ZA6", K::Text}, EntryDefinition{"#ZA7", K::Text},
    EntryDefinition{"#ZB0", K::Text}, EntryDefinition{"#ZB1", K::Text},
    EntryDefinition{"#ZB2", K::Text}, EntryDefinition{"#ZB3", K::Text},
    EntryDefinition{"#ZB4", K::Text}, EntryDefinition{"#ZB5", K::Text},
    EntryDefinition{"#ZB6", K::Text}, EntryDefinition{"#ZB7", K::Text},
    EntryDefinition{"#ZA", K::Text}, EntryDefinition{"#ZB", K::Text},
};
// clang-format on

const std::array<EntryDefinition, kDefinitions.size()>& SortedDefinitions() {
  // Sorted once, on the first call, and shared by all images. Since C++11 the initialisation of a
  // local static is also protected against simultaneous first calls.
  static const auto sorted = [] {
    auto copy = kDefinitions;
    // Plain character order, not numeric: "$A10" comes before "$A5". The searches below compare in
    // the same way and would miss entries if only one side were changed.
    std::sort(copy.begin(), copy.end(),
              [](const EntryDefinition& a, const EntryDefinition& b) { return a.reg < b.reg; });
    return copy;
  }();
  return sorted;
}

// Only builds the exception; the caller throws it. A wrong type is a mistake in the calling code,
// not in the adapter's data, hence logic_error.
std::logic_error WrongType(std::string_view reg, const char* wanted) {
  return std::logic_error("settings image: register " + std::string(reg) + " is not " + wanted);
}

}  // namespace

// The span refers to the static table, so it stays valid after any image is gone.
std::span<const EntryDefinition> SettingsImage::Entries() { return SortedDefinitions(); }

// Gives each register its empty value: no text, an empty address or 0. The loop must follow the
// sorted table, because IndexOf's positions are used on values_ directly.
SettingsImage::SettingsImage() {
  const auto& defs = SortedDefinitions();
  values_.reserve(defs.size());
  for (const auto& def : defs) {
    switch (def.kind) {
      case EntryKind::Text:
        values_.emplace_back(std::string());
        break;
      case EntryKind::Address:
        values_.emplace_back(AddressValue());
        break;
      // Digit, Number and StrictNumber are all held as 16-bit integers and differ only in how they
      // are read. A new kind with another type needs its own case, or it would land here.
      default:
        values_.emplace_back(std::int16_t{0});
        break;
    }
  }
}

SettingsImage::~SettingsImage() = default;
SettingsImage::SettingsImage(const SettingsImage&) = default;
SettingsImage& SettingsImage::operator=(const SettingsImage&) = default;
// A moved-from image may be left without values while IndexOf still returns positions from the
// shared table, so assign to it before reading from it again.
SettingsImage::SettingsImage(SettingsImage&&) noexcept = default;
SettingsImage& SettingsImage::operator=(SettingsImage&&) noexcept = default;

// Binary search by exact, case-sensitive name. Throws for a name outside the table, so callers can
// use the result as an index without a further check.
std::size_t SettingsImage::IndexOf(std::string_view reg) const {
  const auto& defs = SortedDefinitions();
  auto it =
      std::lower_bound(defs.begin(), defs.end(), reg,
                       [](const EntryDefinition& d, std::string_view r) { return d.reg < r; });
  // lower_bound gives the first name that is not smaller, which need not be the one asked for:
  // "$A7" lands on "$A8" and is refused here.
  if (it == defs.end() || it->reg != reg) {
    throw std::logic_error("settings image: no register " + std::string(reg));
  }
  return static_cast<std::size_t>(it - defs.begin());
}

// The way to ask about a name without risking the exception from IndexOf.
bool SettingsImage::Has(std::string_view reg) const {
  const auto& defs = SortedDefinitions();
  // The kind in the probe is a filler; the comparison looks at the name only.
  return std::binary_search(
      defs.begin(), defs.end(), EntryDefinition{reg, EntryKind::Digit},
      [](const EntryDefinition& a, const EntryDefinition& b) { return a.reg < b.reg; });
}

EntryKind SettingsImage::KindOf(std::string_view reg) const {
  return SortedDefinitions()[IndexOf(reg)].kind;
}

// Compares one register between two images. Both use the same table, so the two positions agree
// and the values have the same type; an unknown name throws.
bool SettingsImage::SameValue(const SettingsImage& other, std::string_view reg) const {
  return values_[IndexOf(reg)] == other.values_[other.IndexOf(reg)];
}

// Serves the three integer kinds alike. The reference points into values_, so it should not be
// kept across an assignment to the image.
std::int16_t& SettingsImage::Int(std::string_view reg) {
  // get_if returns null when the entry holds another type, which becomes an exception naming the
  // register.
  auto* v = std::get_if<std::int16_t>(&values_[IndexOf(reg)]);
  if (!v) throw WrongType(reg, "an integer");
  return *v;
}

std::int16_t SettingsImage::Int(std::string_view reg) const {
  // Casting const away is harmless here because the other overload only looks the value up; the
  // result is returned as a copy.
  return const_cast<SettingsImage*>(this)->Int(reg);
}

std::string& SettingsImage::Text(std::string_view reg) {
  auto* v = std::get_if<std::string>(&values_[IndexOf(reg)]);
  if (!v) throw WrongType(reg, "a text");
  return *v;
}

// Returns a reference into the image, not a copy, so it lasts no longer than the image's own
// value.
const std::string& SettingsImage::Text(std::string_view reg) const {
  return const_cast<SettingsImage*>(this)->Text(reg);
}

// Gives access to both parts of the address at once; the caller may change either one in place.
AddressValue& SettingsImage::Address(std::string_view reg) {
  auto* v = std::get_if<AddressValue>(&values_[IndexOf(reg)]);
  if (!v) throw WrongType(reg, "an address");
  return *v;
}

const AddressValue& SettingsImage::Address(std::string_view reg) const {
  return const_cast<SettingsImage*>(this)->Address(reg);
}

// Maps a TEL1 name to port 0 (data), 1 (TEL1) or 2 (TEL2): "$A5" becomes "$N5", "$A5" or "$B5".
// The result is not checked against the table: "$A8" for port 0 gives "$N8", which the image does
// not have, so its accessors would throw.
std::string PortRegister(std::string_view tel1Name, int port) {
  if (port < 0 || port > 2) {
    throw std::logic_error("PortRegister: no port " + std::to_string(port));
  }
  static constexpr char kLetters[] = {'N', 'A', 'B'};
  std::string name(tel1Name);
  // Captures name by reference; the message shows the name as passed in, because the throw comes
  // before the replacement.
  auto notTel1 = [&] { return std::logic_error("PortRegister: not a TEL1 register: " + name); };

  // "$A8", "#ZA3": the port letter; "&H1", "&Z13", "\T1/1*", "C1": the port digit.
  std::size_t at = std::string::npos;
  // Assumes a letter name first; the last branch below overwrites it with a digit.
  char replacement = kLetters[port];
  if (name.starts_with("$A")) {
    at = 1;
  } else if (name.starts_with("#ZA")) {
    at = 2;
  } else {
    // Here the port number itself is the character: for port 2 "&Z13" becomes "&Z23" and "\T1/1*"
    // becomes "\T2/1*", while "C1" for port 0 becomes "C0".
    replacement = static_cast<char>('0' + port);
    if (name.starts_with("&H1") || name.starts_with("&Z1") || name.starts_with("\\T1")) {
      at = 2;
    } else if (name.starts_with("C1")) {
      at = 1;
    }
  }
  // Also catches names that already belong to another port, such as "$B8", so a name cannot be
  // mapped twice by accident.
  if (at == std::string::npos) throw notTel1();
  name[at] = replacement;
  return name;
}

}  // namespace k58
