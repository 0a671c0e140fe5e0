// Bytes of links and names on their way to a terminal or a log: a line feed
// inside a link must not start a line of its own (a forged result line, or a
// workflow command in a CI log), and an ESC must not reach the terminal.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace zarvinek {

/// True for the bytes that `WriteEscaped` writes as an escape: every C0
/// control byte but TAB, and DEL.
constexpr bool IsEscapedByte(unsigned char byte) {
  return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

/// Writes `text` to `out` as it stands, except that each byte that
/// `IsEscapedByte` names is written as "\n", "\r" or "\xNN" (two lower-case
/// hex digits). A backslash is written as itself, so the form is for people
/// and logs, not to be read back; the result file keeps the bytes. The
/// password of a URL is written "***" (web::MaskUrlPasswords): a terminal
/// and a CI log are read by others.
void WriteEscaped(std::ostream& out, std::string_view text);

/// The same, as a string.
std::string Escaped(std::string_view text);

/// Appends the escaped form of `text` and a line feed to `out`: a result
/// line, ready to go out in one write.
void AppendEscapedLine(std::string& out, std::string_view text);

}  // namespace zarvinek
