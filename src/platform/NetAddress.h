#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "language/Language.h"

namespace k58 {

// A serial port on a port server: "rfc2217://HOST:PORT" (line speed and
// modem lines set over the network) or "tcp://HOST:PORT" (raw bytes; the
// server's own configuration fixes the speed). HOST is a name, an IPv4
// address or an IPv6 address in brackets.
struct NetAddress {
  enum class Kind { Rfc2217, RawTcp };
  Kind kind = Kind::Rfc2217;
  std::string host;  // without the brackets of an IPv6 address
  int port = 0;      // 1 to 65535
};

// Whether a device name is meant as a network address ("scheme://..."),
// well-formed or not; a device path never contains "://".
bool LooksLikeNetAddress(std::string_view name);

// The address, or nothing with why it is malformed in why.
std::optional<NetAddress> ParseNetAddress(std::string_view name, std::string& why,
                                         Language language = Language::English);

}  // namespace k58
