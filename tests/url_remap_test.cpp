#include "engine/web/url_remap.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvinek::web {
namespace {

TEST(UrlRemapsTest, RulesApplyInOrderEachToWhatTheOnesBeforeLeft) {
  UrlRemaps remaps;
  std::string error;
  ASSERT_TRUE(remaps.Add("^https://(www\\.)?example\\.org/(.*)  /\\2", error)) << error;
  ASSERT_TRUE(remaps.Add("\t\\.htm$ .html ", error)) << error;
  struct Case {
    const char* link;
    const char* rewritten;  // null: no rule matches
  };
  for (const Case& c :
       {Case{"https://www.example.org/a/b.htm", "/a/b.html"}, Case{"https://example.org/", "/"},
        Case{"x.htm", "x.html"}, Case{"https://example.com/x", nullptr}}) {
    std::string out = "left over";
    EXPECT_EQ(remaps.Apply(c.link, out), c.rewritten != nullptr) << c.link;
    EXPECT_EQ(out, c.rewritten != nullptr ? c.rewritten : "left over") << c.link;
  }
}

TEST(UrlRemapsTest, ARuleThatCannotBeAppliedIsRefused) {
  for (const char* rule : {"", "  ", "^https://example\\.org/", "(a b", "^(a)x \\2"}) {
    UrlRemaps remaps;
    std::string error;
    EXPECT_FALSE(remaps.Add(rule, error)) << rule;
    EXPECT_FALSE(error.empty()) << rule;
    EXPECT_TRUE(remaps.empty()) << rule;
  }
}

TEST(UrlRemapsTest, AnEmptyReplacementFollowsTheBlankThatEndsThePattern) {
  UrlRemaps remaps;
  std::string error;
  EXPECT_FALSE(remaps.Add("\\?utm_source=.*", error));
  ASSERT_TRUE(remaps.Add("\\?utm_source=.* ", error)) << error;
  std::string out;
  EXPECT_TRUE(remaps.Apply("a.html?utm_source=feed", out));
  EXPECT_EQ(out, "a.html");
}

}  // namespace
}  // namespace zarvinek::web
