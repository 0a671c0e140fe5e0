#include "cli/terminal_text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace zarvinek {
namespace {

// The escaped form worked out one byte or character at a time, for the
// search sixteen bytes at a time to be held against.
std::string EscapedOneAtATime(std::string_view text) {
  std::string escaped;
  char escape[8];
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = byte >= 0x80 ? Utf8SequenceLength(text, i) : 0;
    if (length != 0) {
      if (const char32_t character = Utf8SequenceCharacter(text.substr(i, length));
          IsEscapedCharacter(character)) {
        std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(character));
        escaped += escape;
      } else {
        escaped.append(text.substr(i, length));
      }
    } else if (byte == '\n' || byte == '\r') {
      escaped += byte == '\n' ? "\\n" : "\\r";
    } else if (IsEscapedByte(byte) || (byte >= 0x80 && byte <= 0x9F)) {
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      escaped += escape;
    } else {
      escaped += static_cast<char>(byte);
    }
    i += length != 0 ? length : 1;
  }
  return escaped;
}

TEST(TerminalTextTest, ControlBytesAreEscapedAndEveryOtherByteStays) {
  const struct {
    std::string text;
    std::string escaped;
  } kCases[] = {
      {"", ""},
      {"index.html", "index.html"},
      {"a\nb", "a\\nb"},
      {"a\r\n", "a\\r\\n"},
      {"tab\tstays", "tab\tstays"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"back\\slash\\n", "back\\slash\\n"},                        // a backslash is not escaped
      {"caf\xc3\xa9 \xe9 \xa0\xff", "caf\xc3\xa9 \xe9 \xa0\xff"},  // neither are other high bytes
      {"\xf0\x9f\x98\x80 \xc2\xa0 \xe2\x80\xaf \xe2\x81\xa5 \xe2\x81\xaa",
       "\xf0\x9f\x98\x80 \xc2\xa0 \xe2\x80\xaf \xe2\x81\xa5 \xe2\x81\xaa"},  // nor characters
      // C1 controls, as UTF-8 and as lone bytes (a CSI on a terminal of
      // eight-bit characters)
      {"\xc2\x80 \xc2\x85 \xc2\x9b[31m \xc2\x9f", "\\u0080 \\u0085 \\u009b[31m \\u009f"},
      {"\x9b[31mred\x80\x9f", "\\x9b[31mred\\x80\\x9f"},
      {"\xc2", "\xc2"},                    // a sequence cut short: its lead byte stays
      {"\xe2\x80", "\xe2\\x80"},           // and a lone continuation byte is a C1 byte
      {"\xe0\x82\x9b", "\xe0\\x82\\x9b"},  // so are those of an overlong form
      // bidirectional embeddings, overrides and isolates
      {"txt.\xe2\x80\xaegpj.exe", "txt.\\u202egpj.exe"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
      {"\xe2\x81\xa6"
       "a\xe2\x81\xa7"
       "b\xe2\x81\xa8"
       "c\xe2\x81\xa9",
       "\\u2066a\\u2067b\\u2068c\\u2069"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Escaped(c.text), c.escaped) << c.text;
    std::ostringstream out;
    WriteEscaped(out, c.text);
    EXPECT_EQ(out.str(), c.escaped) << c.text;
    std::string line = "kept ";
    AppendEscapedLine(line, c.text);
    EXPECT_EQ(line, "kept " + c.escaped + "\n") << c.text;
  }
}

// The text is searched sixteen bytes at a time: every byte and character,
// at every place in a block and across the end of one (a character cut
// short at the end of the text too), comes out as when worked out one at a
// time, on the stream, in a result line and as a string.
TEST(TerminalTextTest, WrittenAsTheStringFormAtEveryPlaceInABlock) {
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte)
    everyByte.push_back(char(byte));
  std::vector<std::string> texts = {everyByte, everyByte + everyByte.substr(0, 7)};
  for (std::string piece :
       {std::string(1, '\0'), std::string("\x09"), std::string("\x0a"), std::string("\x1f"),
        std::string("\x20"), std::string("\x7f"), std::string("\x80"), std::string("\x9b"),
        std::string("\xc2\x9b"), std::string("\xc3\xa9"), std::string("\xe2\x80\xae"),
        std::string("\xe2\x80\xaf")}) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string text(40, 'a');
      text.replace(at, piece.size(), piece);
      texts.push_back(text);
    }
  }
  for (const std::string& text : texts) {
    const std::string expected = EscapedOneAtATime(text);
    EXPECT_EQ(Escaped(text), expected);
    std::ostringstream out;
    WriteEscaped(out, text);
    EXPECT_EQ(out.str(), expected);
    std::string line;
    AppendEscapedLine(line, text);
    EXPECT_EQ(line, expected + "\n");
  }
}

}  // namespace
}  // namespace zarvinek
