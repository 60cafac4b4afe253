#pragma once

#include <string>

namespace k58 {

// Reads the whole update file into memory. False, with image left empty, when
// the file cannot be opened, is not a regular file (a directory, a device, a
// pipe), or cannot be read to its end exactly as long as it was when opened:
// the adapter must never get part of an image.
bool ReadFirmwareFile(const std::string& path, std::string& image);

}  // namespace k58
