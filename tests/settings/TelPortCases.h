#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "image/SettingsImage.h"

namespace k58 {

// The TEL port dialog as a test sees it, whether in memory or on screen.
class TelPortProbe {
 public:
  virtual ~TelPortProbe() = default;
  virtual std::optional<int> Selected(std::string_view group) = 0;
  virtual bool Greyed(std::string_view control) = 0;
  virtual std::string Label2Text() = 0;
  // A user's click; a greyed button ignores it.
  virtual void Click(std::string_view group, int index) = 0;
};

// One opening of the dialog and a few clicks, with what the user must see.
// Lists are blank-separated; selections read "Option13=2", "-" for none.
struct TelPortCase {
  const char* name;
  int port;
  float rom;
  const char* entries;   // TEL1 spellings, changed on the port under test: "$A9=0"
  const char* clicks;    // "Option3=0 Option5=1"
  const char* usable;    // controls that must not be greyed
  const char* greyed;    // controls that must be greyed
  const char* selected;  // beyond the selections every case shares
  const char* label2;
};

const std::vector<TelPortCase>& TelPortCases();
inline void PrintTo(const TelPortCase& c, std::ostream* os) { *os << c.name; }

// An image as a read-out at `rom` leaves it: the registers the firmware lacks
// hold -1, the port under test holds the shared values plus the case's
// changes, the other port values that would show a mix-up.
SettingsImage TelPortCaseImage(int port, float rom, std::string_view entries);

// Plays the clicks and checks the probe (gtest expectations).
void PlayAndCheck(const TelPortCase& c, TelPortProbe& probe);

// "Option3=0 Option5=1" as pairs; "-" is none.
std::vector<std::pair<std::string, std::optional<int>>> ParseAssignments(std::string_view list);

}  // namespace k58
