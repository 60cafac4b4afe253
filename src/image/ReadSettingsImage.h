#pragma once

#include "image/SettingsImage.h"
#include "link/AtLink.h"

namespace k58 {

// Queries every setting in a fixed order and fills the image. Stops at the
// first failed query or conversion; what was stored before stays.
bool ReadSettingsImage(AtLink& link, SettingsImage& image);

}  // namespace k58
