#include "engine/web/private_address.h"

#include <algorithm>

namespace zarvinek::web {

bool IsPrivateIpv4(std::span<const std::uint8_t, 4> a) {
  return a[0] == 0 || a[0] == 10 || a[0] == 127 || (a[0] == 169 && a[1] == 254) ||
         (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168);
}

bool IsPrivateIpv6(std::span<const std::uint8_t, 16> a) {
  bool firstTenZero = std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; });
  if (firstTenZero && a[10] == 0xFF && a[11] == 0xFF)
    return IsPrivateIpv4(a.subspan<12, 4>());
  bool firstFifteenZero = firstTenZero && std::all_of(a.begin() + 10, a.begin() + 15,
                                                      [](std::uint8_t b) { return b == 0; });
  if (firstFifteenZero && a[15] <= 1)
    return true;  // :: and ::1
  return (a[0] & 0xFE) == 0xFC || (a[0] == 0xFE && (a[1] & 0xC0) == 0x80);
}

}  // namespace zarvinek::web
