/*
 * Checks that a set of HTTP status codes is parsed from text, answers membership and is written
 * back in one normal form. Good and bad texts have a table each; a refused text must leave the set
 * unchanged.
 */
#include "engine/web/status_set.h"

#include <gtest/gtest.h>

namespace zarvinek::web {
namespace {

TEST(StatusSetTest, CodesAndRangesAreReadMergedAndWrittenBack) {
  struct Case {
    std::string text;
    std::string written;
    std::vector<int> in;
    std::vector<int> out;
  };
  // Written back, items are sorted and joined where they overlap or touch: 200..250 and 240..299
  // overlap, 300 follows 299, so the three give 200..300. A range of one code is written as that
  // code.
  const Case cases[] = {
      {"200..299", "200..299", {200, 250, 299}, {199, 300, 403}},
      {"200..299,403,429", "200..299,403,429", {204, 403, 429}, {404, 430, 302}},
      {" 429 , 200..299 ", "200..299,429", {429, 200}, {300}},
      {"200..250,240..299,300", "200..300", {245, 300}, {301}},
      {"418", "418", {418}, {200}},
      {"999..999", "999", {999}, {998}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StatusSet set;
    MessageText error;
    ASSERT_TRUE(StatusSet::Parse(c.text, set, error)) << error.English();
    EXPECT_EQ(set.Text(), c.written);
    for (int status : c.in)
      EXPECT_TRUE(set.Contains(status)) << status;
    for (int status : c.out)
      EXPECT_FALSE(set.Contains(status)) << status;
  }
  EXPECT_EQ(StatusSet().Text(), "200..299");
}

TEST(StatusSetTest, WhatIsNoCodeNorRangeIsRefusedAndQuoted) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  // The message quotes the item at fault and not the whole text: after the comma in "200," comes
  // an empty item, hence ''.
  const Case cases[] = {
      {"", "''"},
      {"200,", "''"},
      {"2xx", "'2xx'"},
      {"99", "'99'"},
      {"1000", "'1000'"},
      {"299..200", "'299..200'"},
      {"200-299", "'200-299'"},
      {"200...299", "'200...299'"},
      {"200..", "'200..'"},
      {"+200", "'+200'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StatusSet set;
    MessageText error;
    EXPECT_FALSE(StatusSet::Parse(c.text, set, error));
    EXPECT_TRUE(error.English().starts_with(c.quoted + " is no status code")) << error.English();
    EXPECT_EQ(set, StatusSet());  // left as it was
  }
}

}  // namespace
}  // namespace zarvinek::web
