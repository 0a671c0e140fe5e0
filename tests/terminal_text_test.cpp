#include "cli/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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
  }
}

}  // namespace
}  // namespace zarvinek
