/*
 * Holds the adapter's register table and answers which register a command starts with and whether
 * a value fits it. AllRegisters() builds the table on first use, and Index() then maps names to
 * entries inside that same vector, so the vector must never change afterwards. MatchRegister()
 * cuts a command body shorter and shorter and asks FindRegister() about each piece. IsValidValue()
 * needs only the spec it is handed and touches no shared state.
 */
#include "sim/Registers.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace k58::sim {
namespace {

using Kind = RegisterSpec::Kind;
using SetForm = RegisterSpec::SetForm;
using ClearForm = RegisterSpec::ClearForm;

// Both ends count: Range(10, 60, 10) gives 10, 20, 30, 40, 50, 60. The step must be positive or
// the loop would not advance toward the end.
std::vector<int> Range(int first, int last, int step = 1) {
  std::vector<int> values;
  for (int v = first; v <= last; v += step) values.push_back(v);
  return values;
}

// Leaves kind, setForm and clearForm at their defaults, so the register takes its value after "="
// and has no clear form.
RegisterSpec Number(std::string name, int factory, std::vector<int> allowed,
                    float minVersion = 0.0f) {
  RegisterSpec spec;
  spec.name = std::move(name);
  // Kept as text because factory values are stored in answer form for all kinds.
  spec.factory = std::to_string(factory);
  spec.allowed = std::move(allowed);
  spec.minVersion = minVersion;
  return spec;
}

RegisterSpec Direct(std::string name, int factory, std::vector<int> allowed) {
  RegisterSpec spec = Number(std::move(name), factory, std::move(allowed));
  spec.setForm = SetForm::Direct;
  return spec;
}

// Numbers and addresses the user enters survive a factory reset.
RegisterSpec Text(std::string name, int maxLength, ClearForm clear, float minVersion = 0.0f) {
  RegisterSpec spec;
  spec.name = std::move(name);
  spec.kind = Kind::Text;
  spec.clearForm = clear;
  spec.maxLength = maxLength;
  spec.minVersion = minVersion;
  spec.keptByReset = true;
  return spec;
}

// Built on Text(), so it inherits keptByReset; only the kind and the second limit change. The
// longest value is 32 digits, "/", and 19 digits, 52 characters in all.
RegisterSpec Address(std::string name, ClearForm clear) {
  RegisterSpec spec = Text(std::move(name), 32, clear);
  spec.kind = Kind::Address;
  spec.maxSubLength = 19;
  return spec;
}

// Adds the same 21 registers for either letter, differing only in the name: 'A' gives "$A1", "$A5"
// and so on. The order of the calls is the order of the table.
void AddTelPort(std::vector<RegisterSpec>& regs, char letter) {
  auto reg = [letter](int n) { return std::string("$") + letter + std::to_string(n); };
  regs.push_back(Number(reg(1), 0, Range(0, 2)));
  for (int n : {5, 6, 8, 9, 10, 11, 12, 13}) regs.push_back(Number(reg(n), 0, Range(0, 1)));
  for (int n : {15, 16, 17, 18}) regs.push_back(Number(reg(n), 0, Range(0, 1)));
  regs.push_back(Number(reg(19), 0, Range(0, 2), 1.1f));
  regs.push_back(Text(reg(20), 32, ClearForm::Direct));
  regs.push_back(Number(reg(21), 1, Range(1, 3), 1.2f));
  regs.push_back(Number(reg(22), 1, Range(0, 7), 1.2f));
  regs.push_back(Number(reg(23), 0, Range(0, 1), 1.3f));
  regs.push_back(Number(reg(24), 0, Range(0, 1), 1.3f));
  regs.push_back(Number(reg(29), 0, Range(0, 1), 1.5f));
  regs.push_back(Number(reg(30), 0, Range(0, 1), 1.6f));
}

// The order of the pushes is significant, since the table is listed and stored in it; put a new
// register where the adapter has it, not simply at the end. Names must be unique, because the
// index keeps just the first entry of a name.
std::vector<RegisterSpec> BuildRegisters() {
  std::vector<RegisterSpec> regs;
  AddTelPort(regs, 'A');
  AddTelPort(regs, 'B');

  regs.push_back(Number("$N5", 0, Range(0, 1)));
  regs.push_back(Number("$N6", 0, Range(0, 1)));
  regs.push_back(Number("$N9", 0, Range(0, 10)));
  regs.push_back(Number("$N10", 0, Range(0, 10)));
  regs.push_back(Number("$N13", 0, Range(0, 2), 1.3f));
  regs.push_back(Number("$N14", 2, Range(1, 8), 1.3f));
  regs.push_back(Text("$N20", 32, ClearForm::Direct));
  regs.push_back(Number("$N21", 1, Range(1, 3), 1.2f));
  regs.push_back(Number("$N22", 1, Range(0, 7), 1.2f));

  regs.push_back(Number("&H1", 1, Range(0, 1)));
  regs.push_back(Number("&H2", 1, Range(0, 1)));
  // The name includes the "*", so in "\T1/2*1" the value is the final "1".
  regs.push_back(Direct("\\T1/1*", 1, Range(0, 1)));
  regs.push_back(Direct("\\T2/1*", 1, Range(0, 1)));
  regs.push_back(Direct("\\T1/2*", 0, Range(0, 2)));
  regs.push_back(Direct("\\T2/2*", 0, Range(0, 2)));
  for (int port = 0; port < 3; ++port)
    regs.push_back(Direct("C" + std::to_string(port), 2, Range(0, 2)));
  // A list with a gap: 1 is refused although it lies between the two accepted values.
  regs.push_back(Direct("&D", 2, {0, 2}));
  regs.push_back(Address("#ZN", ClearForm::Direct));

  regs.push_back(Number("$M1", 0, Range(0, 1)));
  regs.push_back(Number("$M2", 0, Range(0, 3)));
  regs.push_back(Number("$M3", 0, Range(0, 1)));
  regs.push_back(Number("$M4", 30, Range(10, 60, 10)));
  regs.push_back(Number("$M5", 30, Range(10, 60, 10)));
  regs.push_back(Number("$M6", 80, Range(60, 90, 10)));
  regs.push_back(Number("$M7", 20, Range(10, 40, 10)));

  regs.push_back(Number("$D2", 0, Range(0, 1)));
  regs.push_back(Number("$D3", 0, Range(0, 2)));
  regs.push_back(Number("$D5", 1, Range(0, 1)));
  regs.push_back(Number("$D6", 1, Range(0, 1)));
  regs.push_back(Number("$D7", 0, Range(0, 1)));
  regs.push_back(Number("$D8", 4, Range(2, 9)));
  regs.push_back(Text("$D11", 20, ClearForm::AfterEquals));
  regs.push_back(Number("$D12", 9, {0, 1, 2, 9}));
  regs.push_back(Number("$D64", 0, Range(0, 1)));
  regs.push_back(Number("$D65", 0, Range(0, 1)));
  regs.push_back(Number("$D73", 1, Range(0, 2)));
  regs.push_back(Number("$D74", 5, Range(2, 15)));
  regs.push_back(Number("$D75", 0, Range(0, 2)));
  regs.push_back(Number("$D80", 0, Range(0, 1), 1.1f));
  regs.push_back(Number("$Z5", 0, Range(0, 4)));
  for (int row = 0; row < 3; ++row) {
    regs.push_back(Address("$Z" + std::to_string(row), ClearForm::AfterEquals));
    regs.push_back(Text("$Y" + std::to_string(row), 32, ClearForm::AfterEquals));
  }

  regs.push_back(Number("$E0", 0, Range(0, 1), 1.2f));
  regs.push_back(Text("$E1", 20, ClearForm::AfterEquals, 1.2f));
  regs.push_back(Text("$E2", 20, ClearForm::AfterEquals, 1.2f));
  regs.push_back(Text("$E3", 20, ClearForm::AfterEquals, 1.4f));

  // Port and entry digits run together: "&Z10" to "&Z19", then "&Z20" to "&Z29".
  for (int port = 1; port <= 2; ++port) {
    for (int entry = 0; entry < 10; ++entry) {
      regs.push_back(
          Address("&Z" + std::to_string(port) + std::to_string(entry), ClearForm::AfterEquals));
    }
  }
  // Eight numbered texts per letter, then one whose name is their common prefix. "#ZA3" still
  // finds its own entry, because matching tries the longer name first.
  for (char letter : {'A', 'B'}) {
    for (int n = 0; n < 8; ++n) {
      regs.push_back(Text(std::string("#Z") + letter + std::to_string(n), 32, ClearForm::Direct));
    }
    regs.push_back(Text(std::string("#Z") + letter, 19, ClearForm::Direct));
  }
  return regs;
}

// True for empty text, which lets texts, addresses and subaddresses be empty; numbers need their
// own check for that.
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

const std::vector<RegisterSpec>& AllRegisters() {
  static const std::vector<RegisterSpec> registers = BuildRegisters();
  return registers;
}

namespace {

// Every register by name, and the longest name: a line is matched by looking
// its first few characters up, not by comparing it with every register.
struct RegisterIndex {
  // Keys and pointers both refer into the vector of AllRegisters(), which lives until the program
  // ends; nothing is copied.
  std::map<std::string_view, const RegisterSpec*, std::less<>> byName;
  std::size_t longest = 0;
};

const RegisterIndex& Index() {
  static const RegisterIndex index = [] {
    RegisterIndex built;
    for (const RegisterSpec& spec : AllRegisters()) {
      built.byName.emplace(spec.name, &spec);
      built.longest = std::max(built.longest, spec.name.size());
    }
    return built;
  }();
  return index;
}

}  // namespace

// Starts at the longest known name, so a long body costs no more lookups than that. "$A15=1" fails
// as "$A15=1" and "$A15=", then hits "$A15" before the shorter "$A1" is tried. An empty body gives
// nullptr.
const RegisterSpec* MatchRegister(std::string_view body) {
  const RegisterIndex& index = Index();
  for (std::size_t length = std::min(body.size(), index.longest); length > 0; --length) {
    if (const RegisterSpec* spec = FindRegister(body.substr(0, length))) return spec;
  }
  return nullptr;
}

// Exact and case-sensitive; the caller must already have upper-cased the name.
const RegisterSpec* FindRegister(std::string_view name) {
  const RegisterIndex& index = Index();
  const auto it = index.byName.find(name);
  return it == index.byName.end() ? nullptr : it->second;
}

bool IsValidValue(const RegisterSpec& spec, std::string_view value) {
  switch (spec.kind) {
    case Kind::Number: {
      // Five digits are at most 99999, so the conversion below cannot overflow an int. Leading
      // zeros pass: "02" is compared as 2.
      if (value.empty() || value.size() > 5 || !AllDigits(value)) return false;
      int number = 0;
      std::from_chars(value.data(), value.data() + value.size(), number);
      return std::find(spec.allowed.begin(), spec.allowed.end(), number) != spec.allowed.end();
    }
    case Kind::Text:
      return static_cast<int>(value.size()) <= spec.maxLength && AllDigits(value);
    case Kind::Address: {
      // "123/45" splits into "123" and "45". Without a slash the whole value is the address and
      // the subaddress is empty. Either side may be empty, but a second slash lands in the
      // subaddress and fails the digit check.
      const std::size_t slash = value.find('/');
      const std::string_view address = value.substr(0, slash);
      const std::string_view sub =
          slash == std::string_view::npos ? std::string_view() : value.substr(slash + 1);
      return static_cast<int>(address.size()) <= spec.maxLength && AllDigits(address) &&
             static_cast<int>(sub.size()) <= spec.maxSubLength && AllDigits(sub);
    }
  }
  return false;
}

}  // namespace k58::sim
