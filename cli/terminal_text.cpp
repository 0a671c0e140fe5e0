#include "cli/terminal_text.h"

#include <cstdint>

#include "engine/byte_search.h"

namespace zarvinek {
namespace {

// The escape of `byte`, into `out` (room for 4); returns its length.
std::size_t EscapeOf(unsigned char byte, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out[0] = '\\';
  if (byte == '\n' || byte == '\r') {
    out[1] = byte == '\n' ? 'n' : 'r';
    return 2;
  }
  out[1] = 'x';
  out[2] = kHex[byte >> 4];
  out[3] = kHex[byte & 0xF];
  return 4;
}

}  // namespace

void WriteEscaped(std::ostream& out, std::string_view text) {
  // Stretches without such a byte, the whole text nearly always, go out as
  // they are. The search runs sixteen bytes at a time and stops at every
  // byte up to the space as well; the spaces and tabs among them go on.
  const auto* const begin = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* const end = begin + text.size();
  const std::uint8_t* start = begin;
  for (const std::uint8_t* from = begin;;) {
    const std::uint8_t* found = FindFirstBelowSpaceOr<0x7F>(from, end);
    if (found == end)
      break;
    from = found + 1;
    if (!IsEscapedByte(*found))
      continue;
    out.write(reinterpret_cast<const char*>(start), static_cast<std::streamsize>(found - start));
    char escape[4];
    out.write(escape, static_cast<std::streamsize>(EscapeOf(*found, escape)));
    start = from;
  }
  out.write(reinterpret_cast<const char*>(start), static_cast<std::streamsize>(end - start));
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (IsEscapedByte(byte)) {
      char escape[4];
      escaped.append(escape, EscapeOf(byte, escape));
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace zarvinek
