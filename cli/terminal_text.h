// Bytes of links and names on their way to a terminal or a log: a line feed
// inside a link must not start a line of its own (a forged result line, or a
// workflow command in a CI log), an ESC or a C1 control must not drive the
// terminal, and a bidirectional override must not turn the text around.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace zarvinek {

/// True for the bytes that `WriteEscaped` writes as an escape wherever they
/// stand: every C0 control byte but TAB, and DEL.
constexpr bool IsEscapedByte(unsigned char byte) {
  return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

/// True for the characters that `WriteEscaped` writes as "\uNNNN" when
/// they come as UTF-8: the C1 controls (U+0080 to U+009F) and the
/// bidirectional embeddings, overrides and isolates (U+202A to U+202E,
/// U+2066 to U+2069), which reorder what follows them on the screen.
constexpr bool IsEscapedCharacter(char32_t character) {
  return (character >= 0x80 && character <= 0x9F) || (character >= 0x202A && character <= 0x202E) ||
         (character >= 0x2066 && character <= 0x2069);
}

/// Writes `text` to `out` as it stands, except that each byte that
/// `IsEscapedByte` names is written as "\n", "\r" or "\xNN" (two lower-case
/// hex digits), each UTF-8 character that `IsEscapedCharacter` names as
/// "\uNNNN" (four lower-case hex digits), and each byte 0x80 to 0x9F that
/// is no part of a UTF-8 character (a C1 control on a terminal of eight-bit
/// characters) as "\xNN". Every other byte, UTF-8 or not, stays. A
/// backslash is written as itself, so the form is for people and logs, not
/// to be read back; the result file keeps the bytes. The
/// password of a URL is written "***" (web::MaskUrlPasswords): a terminal
/// and a CI log are read by others.
void WriteEscaped(std::ostream& out, std::string_view text);

/// The same, as a string.
std::string Escaped(std::string_view text);

/// Appends the escaped form of `text` and a line feed to `out`: a result
/// line, ready to go out in one write.
void AppendEscapedLine(std::string& out, std::string_view text);

}  // namespace zarvinek
