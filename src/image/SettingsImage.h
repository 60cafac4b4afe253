#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace k58 {

enum class EntryKind { Digit, Number, StrictNumber, Text, Address };

struct AddressValue {
  std::string address;
  std::string subAddress;
  bool operator==(const AddressValue&) const = default;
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

  bool Has(std::string_view reg) const;
  EntryKind KindOf(std::string_view reg) const;

  std::int16_t& Int(std::string_view reg);
  std::int16_t Int(std::string_view reg) const;
  std::string& Text(std::string_view reg);
  const std::string& Text(std::string_view reg) const;
  AddressValue& Address(std::string_view reg);
  const AddressValue& Address(std::string_view reg) const;

  std::string Ati3;
  std::string Ati4;
  float RomVersion = 0.0f;

 private:
  struct Entries;
  Entries* entries_;
};

// The register of a port, from its TEL1 spelling: ("$A8", 2) gives "$B8",
// ("$A5", 0) gives "$N5", ("&H1", 2) "&H2", ("\T1/1*", 2) "\T2/1*",
// ("C1", 0) "C0", ("#ZA3", 2) "#ZB3", ("&Z13", 2) "&Z23".
// Port 0 is the data port, 1 TEL1, 2 TEL2.
std::string PortRegister(std::string_view tel1Name, int port);

}  // namespace k58
