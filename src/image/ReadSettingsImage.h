#pragma once

#include <functional>
#include <string_view>

#include "image/SettingsImage.h"
#include "link/AtLink.h"

namespace k58 {

// Queries every setting in a fixed order and fills the image. Stops at the
// first failed query or conversion; what was stored before stays.
bool ReadSettingsImage(AtLink& link, SettingsImage& image);

// Told after each query how many have been asked and how many this
// firmware's read-out asks in all (known once the version has come).
using ReadOutProgress = std::function<void(int asked, int total)>;
bool ReadSettingsImage(AtLink& link, SettingsImage& image, const ReadOutProgress& progress);

// Whether the read-out for this firmware takes the entry from the adapter.
// An entry it does not take holds -1 or whatever the image held before.
bool ReadOutFills(std::string_view reg, float romVersion);

}  // namespace k58
