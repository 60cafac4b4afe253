#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace k58 {

enum class EntryKind { Digit, Number, StrictNumber, Text, Address };

struct AddressValue {
  std::string address;
  std::string subAddress;
  bool operator==(const AddressValue&) const = default;
};

// One register of the image and how its answer is read.
struct EntryDefinition {
  std::string_view reg;
  EntryKind kind;
};

// The in-memory copy of every adapter setting, keyed by the register as the
// AT commands spell it ("$A8", "&H1", "\T1/2*", "C0", "#ZN", "&Z13").
// Asking for a register that does not exist, or with the wrong type, is a
// programming error and throws std::logic_error.
class SettingsImage {
 public:
  SettingsImage();
  ~SettingsImage();
  SettingsImage(const SettingsImage&);
  SettingsImage& operator=(const SettingsImage&);
  SettingsImage(SettingsImage&&) noexcept;
  SettingsImage& operator=(SettingsImage&&) noexcept;

  bool Has(std::string_view reg) const;
  EntryKind KindOf(std::string_view reg) const;
  // Whether other holds the same value for reg.
  bool SameValue(const SettingsImage& other, std::string_view reg) const;

  std::int16_t& Int(std::string_view reg);
  std::int16_t Int(std::string_view reg) const;
  std::string& Text(std::string_view reg);
  const std::string& Text(std::string_view reg) const;
  AddressValue& Address(std::string_view reg);
  const AddressValue& Address(std::string_view reg) const;

  // Every register the image holds, sorted by name.
  static std::span<const EntryDefinition> Entries();

  std::string Ati3;
  std::string Ati4;
  float RomVersion = 0.0f;

 private:
  using Value = std::variant<std::int16_t, std::string, AddressValue>;
  std::size_t IndexOf(std::string_view reg) const;

  std::vector<Value> values_;  // parallel to Entries()
};

// The register of a port, from its TEL1 spelling: ("$A8", 2) gives "$B8",
// ("$A5", 0) gives "$N5", ("&H1", 2) "&H2", ("\T1/1*", 2) "\T2/1*",
// ("C1", 0) "C0", ("#ZA3", 2) "#ZB3", ("&Z13", 2) "&Z23".
// Port 0 is the data port, 1 TEL1, 2 TEL2. A name that is not a TEL1
// spelling, or a port outside 0..2, throws std::logic_error. The result is
// only spelt, not looked up: ("$A8", 0) gives "$N8" although the image has
// no such entry.
std::string PortRegister(std::string_view tel1Name, int port);

}  // namespace k58
