#pragma once

#include <string>

namespace k58 {

inline constexpr const char* kComPortFileName = "COMPORT.DAT";

// The last used port, 1 to 9. A missing or empty file, or one whose first
// character is not 1 to 9, gives COM1.
int ReadComPortFile(const std::string& path);

// Stores the port as decimal text and CR LF. The file is written under a
// temporary name and renamed over the old one, so a crash or a full disk
// leaves either the old or the new content, never a truncated file.
bool WriteComPortFile(const std::string& path, int portNumber);

}  // namespace k58
