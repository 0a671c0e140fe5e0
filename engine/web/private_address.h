// The addresses that a check of external links may be kept from: those of
// the machine itself and of the networks it stands in.
#pragma once

#include <cstdint>
#include <span>

namespace zarvinek::web {

/// An IPv4 address (its 4 bytes in network order) of loopback (127/8),
/// of a private network (10/8, 172.16/12, 192.168/16), link-local
/// (169.254/16), or of "this network" (0/8, which Linux connects to this
/// machine).
bool IsPrivateIpv4(std::span<const std::uint8_t, 4> address);

/// An IPv6 address (16 bytes) of loopback (::1), the unspecified ::
/// (which reaches this machine), unique local (fc00::/7), link-local
/// (fe80::/10), or an IPv4 address mapped into IPv6 (::ffff:a.b.c.d) that
/// IsPrivateIpv4 names.
bool IsPrivateIpv6(std::span<const std::uint8_t, 16> address);

}  // namespace zarvinek::web
