#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace k58::sim {

// How the adapter holds a register and which command forms it takes.
struct RegisterSpec {
  enum class Kind { Number, Text, Address };
  // Number registers take their value after "=" or, for a few old-style
  // registers, directly after the name ("AT&D2", "ATC12", "AT\T1/2*1").
  enum class SetForm { Equals, Direct };
  // An empty text or address is cleared with "#" after "=" or directly after
  // the name; the adapter keeps the form of each register strictly.
  enum class ClearForm { None, AfterEquals, Direct };

  std::string name;  // as the commands spell it: "$A1", "&Z13", "\T1/2*", "C0"
  Kind kind = Kind::Number;
  SetForm setForm = SetForm::Equals;
  ClearForm clearForm = ClearForm::None;
  std::string factory;       // factory value in answer form ("2", "", "123/45")
  std::vector<int> allowed;  // Number: the values the adapter accepts
  int maxLength = 0;         // Text: digits; Address: digits before "/"
  int maxSubLength = 0;      // Address: digits after "/"
  float minVersion = 0.0f;   // firmware below this lacks the register
  bool keptByReset = false;  // survives AT&F
};

// Every register of the adapter, in the order the adapter lists and stores them.
const std::vector<RegisterSpec>& AllRegisters();

// The register whose name is the longest prefix of a command body (upper
// case, without "AT"); nullptr when none is.
const RegisterSpec* MatchRegister(std::string_view body);
const RegisterSpec* FindRegister(std::string_view name);

// Checks a value in answer form against the register's kind and limits.
bool IsValidValue(const RegisterSpec& spec, std::string_view value);

}  // namespace k58::sim
