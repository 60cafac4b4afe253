#pragma once

#include <cstddef>
#include <string>

#include "language/Language.h"

namespace k58 {

// The adapter's flash is far smaller; at the line's speed a file of this size
// already takes the best part of an hour.
inline constexpr std::size_t kLargestFirmware = 16 * 1024 * 1024;

// Reads the whole update file into memory. False, with image left empty, when
// the file cannot be opened, is not a regular file (a directory, a device, a
// pipe), is larger than kLargestFirmware, cannot be read to its end exactly
// as long as it was when opened, or holds no byte: the adapter must never get
// part of an image, nor be left in download mode waiting for one that never
// comes. Opening never waits, whatever the name leads to. `why`, when given,
// receives the reason in that language.
bool ReadFirmwareFile(const std::string& path, std::string& image, std::string* why = nullptr,
                      Language language = Language::English);

}  // namespace k58
