#include "platform/NetAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/PortWords.h"

namespace k58 {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The cast matters: the <cctype> tests are undefined for negative char values.
bool AllOf(std::string_view text, int (*test)(int)) {
  return std::all_of(text.begin(), text.end(),
                     [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

// Letters, digits, '-' and '.', as host names are spelt; a name that only has
// digits and dots must be a whole IPv4 address.
bool IsHostName(const std::string& host, std::string& why, Language language) {
  const bool plain = std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
  });
  // front() needs a non-empty host, which the caller has made sure of.
  if (!plain || host.size() > 253 || host.front() == '.' || host.front() == '-') {
    why = Say(language, PortWord::AddressNotHostName, {host});
    return false;
  }
  in_addr v4{};
  if (std::all_of(host.begin(), host.end(),
                  [](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
      ::inet_pton(AF_INET, host.c_str(), &v4) != 1) {
    why = Say(language, PortWord::AddressNotIpv4, {host});
    return false;
  }
  return true;
}

bool TakePort(std::string_view text, int& port, std::string& why, Language language) {
  // At most five digits keep the value within 99999, so from_chars can neither fail nor overflow;
  // a sign or a space is refused here too. Leading zeros pass: "00080" gives 80.
  if (text.empty() || text.size() > 5 || !AllOf(text, std::isdigit)) {
    why = Say(language, PortWord::AddressPortRange);
    return false;
  }
  std::from_chars(text.data(), text.data() + text.size(), port);
  if (port < 1 || port > 65535) {
    why = Say(language, PortWord::AddressPortRange);
    return false;
  }
  return true;
}

}  // namespace

bool LooksLikeNetAddress(std::string_view name) {
  // Any scheme counts, even an unknown one, which ParseNetAddress then refuses with its own
  // message.
  return name.find("://") != std::string_view::npos;
}

std::optional<NetAddress> ParseNetAddress(std::string_view name, std::string& why,
                                         Language language) {
  NetAddress address;
  const std::size_t scheme = name.find("://");
  if (scheme == std::string_view::npos) {
    why = Say(language, PortWord::AddressForm);
    return std::nullopt;
  }
  if (EqualsIgnoringCase(name.substr(0, scheme), "rfc2217")) {
    address.kind = NetAddress::Kind::Rfc2217;
  } else if (EqualsIgnoringCase(name.substr(0, scheme), "tcp")) {
    address.kind = NetAddress::Kind::RawTcp;
  } else {
    why = Say(language, PortWord::AddressScheme);
    return std::nullopt;
  }
  std::string_view rest = name.substr(scheme + 3);
  std::size_t colon = 0;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      why = Say(language, PortWord::AddressNoBracket);
      return std::nullopt;
    }
    // In "[::1]:4000" close is 4, so the host is "::1" without its brackets and the port's colon
    // must stand right behind, at 5.
    address.host = std::string(rest.substr(1, close - 1));
    in6_addr v6{};
    if (::inet_pton(AF_INET6, address.host.c_str(), &v6) != 1) {
      why = Say(language, PortWord::AddressNotIpv6, {address.host});
      return std::nullopt;
    }
    colon = close + 1;
    if (colon >= rest.size() || rest[colon] != ':') {
      why = Say(language, PortWord::AddressNoPort);
      return std::nullopt;
    }
  } else {
    // Taking the last colon splits an unbracketed "::1:4000" into "::1" and "4000"; the colons
    // left in the host then bring the message about brackets.
    colon = rest.rfind(':');
    if (colon == std::string_view::npos) {
      why = Say(language, PortWord::AddressNoPort);
      return std::nullopt;
    }
    address.host = std::string(rest.substr(0, colon));
    // Has to precede IsHostName, which reads the first character.
    if (address.host.empty()) {
      why = Say(language, PortWord::AddressNoHost);
      return std::nullopt;
    }
    if (address.host.find(':') != std::string::npos) {
      why = Say(language, PortWord::AddressIpv6Brackets, {address.host});
      return std::nullopt;
    }
    if (!IsHostName(address.host, why, language)) return std::nullopt;
  }
  if (!TakePort(rest.substr(colon + 1), address.port, why, language)) return std::nullopt;
  return address;
}

}  // namespace k58
