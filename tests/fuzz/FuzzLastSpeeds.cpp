// k58ta's line-speeds: whatever the state folder holds under that name.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FuzzSupport.h"
#include "cli/LastSpeeds.h"
#include "startup/IdentifyAdapter.h"

using namespace k58;
using fuzz::Contents;
using fuzz::Require;

namespace {

// Serves both checks below: the speed read from arbitrary contents and the number in front of each
// line kept.
bool Searched(int speed) {
  return std::find(std::begin(kSearchSpeeds), std::end(kSearchSpeeds), speed) !=
         std::end(kSearchSpeeds);
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const fuzz::ScopedFolder folder;
  const std::string path = folder.File("line-speeds");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before LastSpeed opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(size));

  // Whatever it holds, a known speed or none.
  for (const char* device : {"/dev/ttyUSB0", "rfc2217://host:7000", ""}) {
    const std::optional<int> last = cli::LastSpeed(path, device);
    // No remembered speed passes; only a returned value has to be in the list.
    Require(!last || Searched(*last), "a remembered speed is one the search tries", bytes);
  }

  // Keeping one replaces the file by a sound one, which gives it back.
  Require(cli::KeepLastSpeed(path, "/dev/ttyUSB0", 19200), "a speed can be kept");
  Require(cli::LastSpeed(path, "/dev/ttyUSB0") == 19200, "the kept speed is read back", bytes);
  std::istringstream lines(Contents(path));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // For "19200 /dev/ttyUSB0" the blank is at 5, and std::stoi gets "19200". The tests before it
    // run first, so a line without a blank or a device fails there and never reaches std::stoi.
    const std::size_t blank = line.find(' ');
    Require(blank != std::string::npos && blank + 1 < line.size() &&
                Searched(std::stoi(line.substr(0, blank))),
            "each line kept is a speed and a device", line);
  }
  Require(count >= 1 && count <= 64, "the newest devices are kept, at most 64");
  std::filesystem::remove(path);
  return 0;
}
