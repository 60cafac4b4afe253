// COMPORT.DAT: whatever the current directory holds under that name.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FuzzSupport.h"
#include "startup/ComPortFile.h"

using namespace k58;
using fuzz::Contents;
using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const fuzz::ScopedFolder folder;
  const std::string path = folder.File(kComPortFileName);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(size));

  // Only the first character counts; anything but 1 to 9 is COM1.
  const int expected = !bytes.empty() && bytes[0] >= '1' && bytes[0] <= '9' ? bytes[0] - '0' : 1;
  const int port = ReadComPortFile(path);
  Require(port == expected, "the port is the file's first digit, else COM1", bytes);

  // Storing it replaces the whole file, and the next start finds it again.
  Require(WriteComPortFile(path, port), "the port can be stored");
  Require(Contents(path) == std::to_string(port) + "\r\n", "the file holds the number and CR LF");
  Require(ReadComPortFile(path) == port, "the stored port is read back");
  std::filesystem::remove(path);
  Require(ReadComPortFile(path) == 1, "without the file the port is COM1");
  return 0;
}
