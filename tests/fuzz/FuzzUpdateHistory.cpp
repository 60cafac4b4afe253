// updates.jsonl: whatever the state folder holds under that name (edited by
// hand, cut short by a full disk, another program's file).

#include <fstream>

#include "FuzzSupport.h"
#include "firmware/UpdateHistory.h"

using namespace k58;
using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const fuzz::ScopedFolder folder;
  const UpdateHistory history(folder.File("k58ta"));
  std::filesystem::create_directories(folder.File("k58ta"));
  std::ofstream(history.Path(), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(size));

  std::vector<UpdateRecord> before;
  std::string error;
  Require(history.Read(before, error), "a regular file is read", bytes);
  for (const UpdateRecord& r : before) {
    Require(!r.result.empty() && !r.date.empty(), "a record has its date and result", bytes);
    Require(r.adapter.com >= 0 && r.adapter.com <= 9, "a COM number is 1 to 9", bytes);
  }

  // Whatever was there, the next update is kept whole and found as the last.
  UpdateRecord next;
  next.date = "2025-01-02T03:04:05+09:00";
  next.adapter.device = "/dev/ttyUSB0";
  next.file = "FW.BIN";
  next.result = "ok";
  next.transferred = 3;
  Require(history.Append(next, error), "a record can be added", bytes);
  std::vector<UpdateRecord> after;
  Require(history.Read(after, error), "the file is read again", bytes);
  Require(after.size() == before.size() + 1, "the records before all stay, one more", bytes);
  Require(after.back().file == "FW.BIN" && after.back().transferred == 3,
          "the new record is the last", bytes);
  return 0;
}
