#pragma once

#include <string>
#include <string_view>

namespace k58 {

// The SHA-256 digest of the bytes (FIPS 180-4) as 64 lower-case hex digits:
// what names an update file in the history, whatever its name.
std::string Sha256Hex(std::string_view bytes);

}  // namespace k58
