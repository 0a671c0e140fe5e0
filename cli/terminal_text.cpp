#include "cli/terminal_text.h"

#include <cstdint>

#include "engine/byte_search.h"
#include "engine/web/url_passwords.h"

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

// Calls `plain(from, to)` for each stretch of `text` that goes out as it is
// and `escape(byte)` for each byte between them that is escaped. The search
// runs sixteen bytes at a time and stops only at the control bytes and DEL,
// so a text without any, nearly every one, is a single stretch; a tab, the
// one control byte that stays, is passed over.
template <typename Plain, typename Escape>
void ForEachStretch(std::string_view text, Plain&& plain, Escape&& escape) {
  const auto* const begin = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* const end = begin + text.size();
  const std::uint8_t* start = begin;
  for (const std::uint8_t* from = begin;;) {
    const std::uint8_t* found = FindFirstControlOr<0x7F>(from, end, begin);
    if (found == end)
      break;
    from = found + 1;
    if (!IsEscapedByte(*found))
      continue;
    plain(start, found);
    escape(*found);
    start = from;
  }
  plain(start, end);
}

}  // namespace

void WriteEscaped(std::ostream& out, std::string_view text) {
  std::string masked;
  if (web::MaskUrlPasswords(text, masked))
    text = masked;
  ForEachStretch(
      text,
      [&](const std::uint8_t* from, const std::uint8_t* to) {
        out.write(reinterpret_cast<const char*>(from), static_cast<std::streamsize>(to - from));
      },
      [&](unsigned char byte) {
        char escape[4];
        out.write(escape, static_cast<std::streamsize>(EscapeOf(byte, escape)));
      });
}

void AppendEscapedLine(std::string& out, std::string_view text) {
  std::string masked;
  if (web::MaskUrlPasswords(text, masked))
    text = masked;
  ForEachStretch(
      text,
      [&](const std::uint8_t* from, const std::uint8_t* to) {
        out.append(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from));
      },
      [&](unsigned char byte) {
        char escape[4];
        out.append(escape, EscapeOf(byte, escape));
      });
  out.push_back('\n');
}

std::string Escaped(std::string_view text) {
  std::string masked;
  if (web::MaskUrlPasswords(text, masked))
    text = masked;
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
