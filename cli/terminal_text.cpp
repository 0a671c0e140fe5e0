#include "cli/terminal_text.h"

#include <cstdint>

#include "engine/byte_search.h"
#include "engine/web/url_passwords.h"
#include "platform/codepage.h"

namespace zarvinek {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The escape of a byte that `IsEscapedByte` names, or of a lone byte
// 0x80 to 0x9F, into `out` (room for 4); returns its length.
std::size_t EscapeOfByte(unsigned char byte, char* out) {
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

// The escape of a character below U+10000, into `out` (room for 6).
std::size_t EscapeOfCharacter(char32_t character, char* out) {
  out[0] = '\\';
  out[1] = 'u';
  for (int digit = 0; digit < 4; ++digit)
    out[2 + digit] = kHex[(character >> (12 - 4 * digit)) & 0xF];
  return 6;
}

// Calls `plain(from, to)` for each stretch of `text` that goes out as it is
// and `escape(text, length)` for the escape of each byte or character
// between them. The search runs sixteen bytes at a time and stops only at
// control bytes, DEL and high bytes, so a line of ASCII without controls,
// nearly every one, is a single stretch; a tab, and a UTF-8 character that
// stays, are passed over.
template <typename Plain, typename Escape>
void ForEachStretch(std::string_view text, Plain&& plain, Escape&& escape) {
  const auto* const begin = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* const end = begin + text.size();
  const std::uint8_t* start = begin;
  char escapeText[6];
  for (const std::uint8_t* from = begin;;) {
    const std::uint8_t* found = FindFirstNotPlainAscii(from, end, begin);
    if (found == end)
      break;
    std::size_t length = 1;
    std::size_t escapeLength = 0;
    if (*found < 0x80) {
      if (IsEscapedByte(*found))
        escapeLength = EscapeOfByte(*found, escapeText);
    } else if (std::size_t sequence = Utf8SequenceLength(text, std::size_t(found - begin));
               sequence != 0) {
      length = sequence;
      if (const char32_t character =
              Utf8SequenceCharacter(text.substr(std::size_t(found - begin), sequence));
          IsEscapedCharacter(character))
        escapeLength = EscapeOfCharacter(character, escapeText);
    } else if (*found <= 0x9F) {
      escapeLength = EscapeOfByte(*found, escapeText);
    }
    from = found + length;
    if (escapeLength == 0)
      continue;
    plain(start, found);
    escape(escapeText, escapeLength);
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
      [&](const char* escape, std::size_t length) {
        out.write(escape, static_cast<std::streamsize>(length));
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
      [&](const char* escape, std::size_t length) { out.append(escape, length); });
  out.push_back('\n');
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  AppendEscapedLine(escaped, text);
  escaped.pop_back();
  return escaped;
}

}  // namespace zarvinek
