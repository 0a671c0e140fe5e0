/*
 * Checks which addresses count as private, for both families. Each case is written as text, turned
 * into bytes in network order by inet_pton and passed to the function of its family.
 */
#include "engine/web/private_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace zarvinek::web {
namespace {

TEST(PrivateAddressTest, LoopbackPrivateAndLinkLocalOfBothFamilies) {
  struct Case {
    std::string address;
    bool isPrivate;
  };
  const Case cases[] = {
      {"127.0.0.1", true},
      {"127.255.255.254", true},
      {"10.1.2.3", true},
      {"172.16.0.1", true},
      {"172.31.255.255", true},
      {"172.15.255.255", false},
      {"172.32.0.0", false},
      {"192.168.1.1", true},
      {"192.169.0.1", false},
      {"169.254.169.254", true},
      {"169.253.0.1", false},
      {"0.0.0.0", true},
      {"8.8.8.8", false},
      {"100.64.0.1", false},
      {"::1", true},
      {"::", true},
      {"::2", false},
      {"fc00::1", true},
      {"fdff:ffff::1", true},
      {"fe80::1", true},
      {"febf::1", true},
      {"fec0::1", false},
      {"2001:db8::1", false},
      {"::ffff:127.0.0.1", true},
      {"::ffff:10.0.0.1", true},
      {"::ffff:8.8.8.8", false},
      {"::ffff:7f00:1", true},
      {"::127.0.0.1", false},
      {"2606:4700::1111", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    std::array<std::uint8_t, 16> bytes{};
    // Only IPv6 text has a colon. An IPv4 address fills just the first four of the 16 bytes.
    if (c.address.find(':') == std::string::npos) {
      ASSERT_EQ(inet_pton(AF_INET, c.address.c_str(), bytes.data()), 1);
      EXPECT_EQ(IsPrivateIpv4(std::span<const std::uint8_t, 4>(bytes.data(), 4)), c.isPrivate);
    } else {
      ASSERT_EQ(inet_pton(AF_INET6, c.address.c_str(), bytes.data()), 1);
      EXPECT_EQ(IsPrivateIpv6(bytes), c.isPrivate);
    }
  }
}

}  // namespace
}  // namespace zarvinek::web
