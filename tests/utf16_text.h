// Pages in UTF-16 for the tests of web mode, written from UTF-8 literals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarvinek::testing {

/// `utf8` (valid UTF-8) in UTF-16 of the byte order `littleEndian` says,
/// after its byte order mark.
inline std::string Utf16Page(std::string_view utf8, bool littleEndian) {
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  auto put = [&](char32_t unit) {
    char low = char(unit & 0xFF), high = char(unit >> 8);
    out += littleEndian ? low : high;
    out += littleEndian ? high : low;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    auto byte = [&](std::size_t at) { return char32_t(std::uint8_t(utf8[at])); };
    char32_t c = byte(i);
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (length > 1)
      c &= 0x3F >> (length - 1);
    for (std::size_t k = 1; k < length; ++k)
      c = c << 6 | (byte(i + k) & 0x3F);
    i += length;
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

}  // namespace zarvinek::testing
