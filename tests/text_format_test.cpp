#include "engine/text_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace zarvinek {
namespace {

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  FormatText(out, format, args);
  return out;
}

TEST(TextFormatTest, DirectivesTakeTheArgumentsInTurn) {
  const std::string path = "dir/page.htm";
  struct Case {
    std::string formatted;
    std::string expected;
  } cases[] = {
      // the two shapes of a result line
      {Format("%d%c %s (%d): %s", {std::int64_t{2}, '!', path, std::int64_t{14}, "a.htm"}),
       "2! dir/page.htm (14): a.htm"},
      {Format("%c %s (%d): %s", {'*', path, std::int64_t{1}, "b.htm"}),
       "* dir/page.htm (1): b.htm"},
      {Format("no directive", {}), "no directive"},
      {Format("%s%s%s", {"a", "", "c"}), "ac"},
      {Format("[%c]", {'\xE8'}), "[\xE8]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.formatted, c.expected);
}

TEST(TextFormatTest, NumbersOverTheWholeRange) {
  struct Case {
    std::int64_t number;
    const char* shown;
  } cases[] = {
      {0, "0"},
      {-1, "-1"},
      {32767, "32767"},
      {32768, "32768"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format("(%d)", {c.number}), std::string("(") + c.shown + ")");
}

TEST(TextFormatTest, EveryOtherByteIsCopiedAsItStands) {
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"100 %", "100 %"},          // a '%' at the end
      {"%x %u %5d", "%x %u %5d"},  // what is no directive of ours
      {"50 % %s", "50 % A"},       // a lone '%' before a directive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Format(c.format, {"A"}), c.expected);
  }
  // Bytes of code page 1250 and zero bytes inside the format stay.
  const std::string withZero("P\xF8\0%s", 5);
  EXPECT_EQ(Format(withZero, {"x"}), std::string("P\xF8\0x", 4));
}

TEST(TextFormatTest, ArgumentsAreNeverReadAsFormat) {
  // A link or a path may hold '%': it is text, not a directive.
  EXPECT_EQ(Format("%s (%d): %s", {"my%20page%s.htm", std::int64_t{3}, "%d%c"}),
            "my%20page%s.htm (3): %d%c");
}

TEST(TextFormatTest, LongTextsAreNeverCut) {
  // Far beyond the 1024 bytes of a fixed buffer.
  const std::string path(5000, 'p');
  const std::string link(3000, 'l');
  EXPECT_EQ(Format("%c %s (%d): %s", {'!', path, std::int64_t{7}, link}),
            "! " + path + " (7): " + link);
}

TEST(TextFormatTest, ReplacesTheTextAndKeepsTheCapacity) {
  std::string out(4000, 'x');
  const std::size_t capacity = out.capacity();
  FormatText(out, "%d", {std::int64_t{5}});
  EXPECT_EQ(out, "5");
  EXPECT_EQ(out.capacity(), capacity);
}

}  // namespace
}  // namespace zarvinek
