#include "cli/terminal_text.h"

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
  // they are.
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (!IsEscapedByte(byte))
      continue;
    out.write(text.data() + start, static_cast<std::streamsize>(i - start));
    char escape[4];
    out.write(escape, static_cast<std::streamsize>(EscapeOf(byte, escape)));
    start = i + 1;
  }
  out.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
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
