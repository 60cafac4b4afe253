// Network addresses as device names: what is taken, and what is refused
// with a reason before anything is tried.
#include <gtest/gtest.h>

#include "platform/NetAddress.h"
#include "platform/PortNames.h"

namespace k58 {
namespace {

// The expected host carries no brackets: [::1] is parsed to ::1, so code that joins host and port
// again has to put them back. The scheme matches in either letter case, and the port rows touch
// both ends of the range, 1 and 65535.
TEST(NetAddress, WellFormedAddressesAreTaken) {
  const struct {
    const char* text;
    NetAddress::Kind kind;
    const char* host;
    int port;
  } rows[] = {
      {"rfc2217://127.0.0.1:7000", NetAddress::Kind::Rfc2217, "127.0.0.1", 7000},
      {"RFC2217://cabinet-3.example.net:2001", NetAddress::Kind::Rfc2217, "cabinet-3.example.net",
       2001},
      {"tcp://portserver:4001", NetAddress::Kind::RawTcp, "portserver", 4001},
      {"rfc2217://[::1]:7000", NetAddress::Kind::Rfc2217, "::1", 7000},
      {"tcp://[::1]:1", NetAddress::Kind::RawTcp, "::1", 1},
      {"rfc2217://127.0.0.1:65535", NetAddress::Kind::Rfc2217, "127.0.0.1", 65535},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    std::string why;
    EXPECT_TRUE(LooksLikeNetAddress(row.text));
    const std::optional<NetAddress> a = ParseNetAddress(row.text, why);
    // Stops the test when parsing fails, because the lines below dereference the optional; the
    // reason is printed with the failure.
    ASSERT_TRUE(a) << why;
    EXPECT_EQ(a->kind, row.kind);
    EXPECT_EQ(a->host, row.host);
    EXPECT_EQ(a->port, row.port);
  }
}

TEST(NetAddress, MalformedAddressesAreRefusedWithTheReason) {
  const struct {
    const char* text;
    const char* why;
  } rows[] = {
      {"telnet://host:23", "only rfc2217:// and tcp://"},
      {"rfc2217://host", "expected :PORT"},
      {"rfc2217://:7000", "the host is missing"},
      {"rfc2217://host:0", "1 to 65535"},
      {"rfc2217://host:65536", "1 to 65535"},
      {"rfc2217://host:70a", "1 to 65535"},
      {"rfc2217://host:7000/", "1 to 65535"},
      {"rfc2217://host:", "1 to 65535"},
      {"rfc2217://::1:7000", "in brackets"},
      {"rfc2217://[::1:7000", "no closing"},
      {"rfc2217://[::g]:7000", "not an IPv6 address"},
      {"rfc2217://[::1]7000", "expected :PORT"},
      {"rfc2217://127.0.0.1.5:7000", "not an IPv4 address"},
      {"rfc2217://user@host:7000", "not a host name"},
      {"rfc2217://host name:7000", "not a host name"},
      {"rfc2217://-host:7000", "not a host name"},
      {"tcp://$(reboot):1", "not a host name"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    std::string why;
    EXPECT_TRUE(LooksLikeNetAddress(row.text));
    EXPECT_FALSE(ParseNetAddress(row.text, why));
    EXPECT_NE(why.find(row.why), std::string::npos) << why;
  }
  EXPECT_FALSE(LooksLikeNetAddress("/dev/ttyUSB0"));
}

TEST(NetAddress, PortsConfNamesAddressesAndWarnsOfMalformedOnes) {
  const PortsConf conf = ParsePortsConf(
      "COM1=rfc2217://127.0.0.1:7000\n"
      "COM2 = tcp://[::1]:4001\n"
      "COM3=rfc2217://cabinet\n"
      "COM4=ftp://x:1\n");
  EXPECT_EQ(conf.devices[1], "rfc2217://127.0.0.1:7000");
  EXPECT_EQ(conf.devices[2], "tcp://[::1]:4001");
  // A refused address leaves its entry empty, as if the port had not been named, while the good
  // lines before it keep theirs.
  EXPECT_EQ(conf.devices[3], "");
  EXPECT_EQ(conf.devices[4], "");
  // The count has to be right before the warnings are indexed; the two good lines add none.
  ASSERT_EQ(conf.warnings.size(), 2u);
  EXPECT_EQ(conf.warnings[0].line, 3);
  EXPECT_EQ(conf.warnings[0].reason,
            "rfc2217://cabinet is no network address: expected :PORT after the host");
  EXPECT_EQ(conf.warnings[1].line, 4);
}

}  // namespace
}  // namespace k58
