#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "settings/AdapterId.h"

// The speed each device last answered at, so that the next k58ta call on it
// tries that speed first: otherwise every call searches afresh, and an
// adapter set to 9600 bit/s pays the silences of five speeds before each
// command. The windows search as they always have.
namespace k58::cli {

// Where it is kept: $XDG_STATE_HOME/k58ta/line-speeds; empty without a home.
std::string LastSpeedsFile();

// The name the device is known by there: its stable name, else its network
// address, else its path.
std::string SpeedKey(const AdapterId& adapter);

// The speed that last answered on `device`; nullopt when none is known.
// A missing, unfit or broken file is no harm: nothing is known then.
std::optional<int> LastSpeed(const std::string& file, const std::string& device);

// Keeps `speed` for `device`, the file replaced whole (the state folder made
// first), the newest entries kept; false when it cannot be written, which
// costs the next call only its search.
bool KeepLastSpeed(const std::string& file, const std::string& device, int speed);

// The speeds to try, in order: only `named` when given; else `last` first and
// then the others as `all` orders them.
std::vector<int> SpeedsToTry(std::optional<int> named, std::optional<int> last,
                             std::span<const int> all);

}  // namespace k58::cli
