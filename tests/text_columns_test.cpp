#include "engine/web/text_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvinek::web {
namespace {

// The column of the byte before which '|' stands, the mark left out.
struct Marked {
  std::string text;
  std::size_t offset;
};

Marked Mark(std::string text) {
  std::size_t bar = text.find('|');
  text.erase(bar, 1);
  return {text, bar};
}

TEST(ColumnCounterTest, UnitsOfUtf16FromTheLastLineBreak) {
  struct Case {
    std::string marked;
    WebColumn column;
  };
  const Case cases[] = {
      {"|<a>", 1},
      {"<a |href>", 4},
      {"one\ntwo |x", 5},
      {"one\r\ntwo |x", 5},
      {"one\rtwo |x", 5},         // a lone CR ends a line
      {"\t\t|x", 3},              // a tab is one character
      {"caf\xC3\xA9 |x", 6},      // é: one unit
      {"\xE2\x82\xAC|x", 2},      // €: one unit
      {"\xF0\x9F\x98\x80|x", 3},  // an emoji: a surrogate pair
      {"\xFF\xFE|x", 3},          // bytes of no UTF-8: one each, as \udcXX
      {"\xC3|x", 2},              // a sequence cut short: its byte alone
      {"\xED\xA0\x80|x", 4},      // a surrogate's form is no UTF-8: three bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    Marked marked = Mark(c.marked);
    ColumnCounter counter;
    counter.Reset(marked.text);
    EXPECT_EQ(counter.ColumnAt(marked.offset), c.column);
  }
}

// Asked in growing order, each column counts on from the last; asked back,
// it counts from its line's start again.
TEST(ColumnCounterTest, OffsetsAskedInAnyOrderGiveTheSameColumns) {
  const std::string text = "ab\xC3\xA9 cd\nef\r\n\xF0\x9F\x98\x80gh\rij";
  std::vector<WebColumn> alone;
  for (std::size_t offset = 0; offset <= text.size(); ++offset) {
    ColumnCounter counter;
    counter.Reset(text);
    alone.push_back(counter.ColumnAt(offset));
  }
  ColumnCounter growing;
  growing.Reset(text);
  for (std::size_t offset = 0; offset <= text.size(); ++offset)
    EXPECT_EQ(growing.ColumnAt(offset), alone[offset]) << offset;
  for (std::size_t offset = text.size() + 1; offset-- > 0;)
    EXPECT_EQ(growing.ColumnAt(offset), alone[offset]) << offset;
  EXPECT_EQ(alone[text.find('f')], 2u);
  EXPECT_EQ(alone[text.find('h')], 4u);
  EXPECT_EQ(alone[text.find('j')], 2u);
}

}  // namespace
}  // namespace zarvinek::web
