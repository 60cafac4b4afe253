#pragma once

#include <string>

namespace k58 {

inline constexpr const char* kComPortFileName = "COMPORT.DAT";

// The last used port, 1 to 9. A missing or empty file, or one whose first
// character is not 1 to 9, gives COM1.
// Opened without blocking and read only when it is a regular file, so a FIFO
// or a device under the name never holds the program.
int ReadComPortFile(const std::string& path);
// The same, with why a file that is there could not be read (empty when it
// was read or is missing).
int ReadComPortFile(const std::string& path, std::string& problem);

// Stores the port as decimal text and CR LF. The file is written under a
// temporary name and renamed over the old one, so a crash or a full disk
// leaves either the old or the new content, never a truncated file.
bool WriteComPortFile(const std::string& path, int portNumber);

}  // namespace k58
