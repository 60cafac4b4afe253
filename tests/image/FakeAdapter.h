#pragma once

#include <map>
#include <set>
#include <string>

#include "image/SettingsImage.h"

namespace k58::test {

// The adapter's side of the read-out for a ScriptedDevice: answers "ATI3",
// "ATI4", "AT$N0" and "AT<register>?" from a table of values, in the framing
// its flags say, and ERROR for registers its firmware lacks.
class FakeAdapter {
 public:
  // Distinct values for every register, so that a value stored in the wrong
  // entry shows; $N9 answers "10".
  FakeAdapter(std::string version, bool echo, bool verbose);

  std::string Answer(const std::string& line) const;

  // The value the image must hold after reading `reg` from this adapter.
  std::int16_t ExpectedInt(const std::string& reg) const;
  AddressValue ExpectedAddress(const std::string& reg) const;

  std::string version;
  int versionHundredths;
  bool echo;
  bool verbose;
  std::map<std::string, std::string> values;        // register -> value as answered
  std::set<std::string> errorOn;                    // query lines answered with ERROR
  std::set<std::string> silentOn;                   // query lines never answered
  std::map<std::string, std::string> infoOverride;  // query line -> raw information text

 private:
  bool Knows(const std::string& reg) const;
  std::string Framed(const std::string& line, const std::string& info, bool ok) const;
};

// CR LF, the line, CR LF: how the adapter frames each information line.
std::string InfoLine(const std::string& line);

}  // namespace k58::test
