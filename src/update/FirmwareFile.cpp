/*
 * Bounds the read by kLargestFirmware and drops the opening's details, returning only success.
 */
#include "update/FirmwareFile.h"

#include "platform/RegularFile.h"

namespace k58 {

bool ReadFirmwareFile(const std::string& path, std::string& image) {
  FileOpening opening;
  return ReadRegularFile(path, kLargestFirmware, image, opening);
}

}  // namespace k58
