#include "cli/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zarvinek {
namespace {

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
      {"caf\xc3\xa9 \xe9 \x80\xff", "caf\xc3\xa9 \xe9 \x80\xff"},  // neither are high bytes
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

// The text is searched sixteen bytes at a time: every byte, at every place
// in a block and across the end of one, comes out as the string form says,
// on the stream and in a result line.
TEST(TerminalTextTest, WrittenAsTheStringFormAtEveryPlaceInABlock) {
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte)
    everyByte.push_back(char(byte));
  std::vector<std::string> texts = {everyByte, everyByte + everyByte.substr(0, 7)};
  for (int byte : {0x00, 0x09, 0x0a, 0x1f, 0x20, 0x7f, 0x80}) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string text(40, 'a');
      text[at] = char(byte);
      texts.push_back(text);
    }
  }
  for (const std::string& text : texts) {
    std::ostringstream out;
    WriteEscaped(out, text);
    EXPECT_EQ(out.str(), Escaped(text));
    std::string line;
    AppendEscapedLine(line, text);
    EXPECT_EQ(line, Escaped(text) + "\n");
  }
}

}  // namespace
}  // namespace zarvinek
