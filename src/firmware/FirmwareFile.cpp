/*
 * Loads an update image through the size-bounded reader of regular files and adds one rule of its
 * own: a file of zero bytes fails too.
 */
#include "firmware/FirmwareFile.h"

#include "settings/FileIo.h"

namespace k58 {

bool ReadFirmwareFile(const std::string& path, std::string& image, std::string* why,
                      Language language) {
  FileOpening opening;
  if (!ReadRegularFile(path, kLargestFirmware, image, opening)) {
    if (why) *why = FileFaultText(opening, kLargestFirmware, language);
    return false;
  }
  if (!image.empty()) return true;
  if (why) *why = Say(language, {"empty: it holds no byte", "空のファイルです（0 バイト）"});
  return false;
}

}  // namespace k58
