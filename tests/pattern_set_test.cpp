/*
 * Checks a set of regular expressions that texts are searched with. Patterns go in one at a time
 * through Add, which accepts each or refuses it with a message, and Matches then tells whether an
 * accepted one is found in a text.
 */
#include "engine/web/pattern_set.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvinek::web {
namespace {

TEST(PatternSetTest, ATextMatchesWhenAnyPatternMatchesAnywhereInIt) {
  PatternSet patterns;
  std::string error;
  // An anchor limits where a pattern may match: this one only at the start, the next only at the
  // end, so manual.pdf#page=2 fails. The escaped dot keeps exampleXorg out.
  ASSERT_TRUE(patterns.Add(R"(^https://example\.org/)", error)) << error;
  ASSERT_TRUE(patterns.Add(R"(\.pdf$)", error)) << error;
  ASSERT_TRUE(patterns.Add("přehled", error)) << error;
  struct Case {
    const char* text;
    bool matches;
  } cases[] = {
      {"https://example.org/a", true},
      {"see https://example.org/a", false},  // anchored at the start
      {"https://exampleXorg/a", false},
      {"docs/manual.pdf", true},
      {"docs/manual.pdf#page=2", false},
      {"../přehled.html", true},
      {"../prehled.html", false},
      {"", false},
      {"bad \xFF byte.pdf", true},  // invalid UTF-8 does not stop the search
  };
  for (const Case& c : cases)
    EXPECT_EQ(patterns.Matches(c.text), c.matches) << c.text;
}

TEST(PatternSetTest, AnEmptySetMatchesNothing) {
  PatternSet patterns;
  EXPECT_TRUE(patterns.empty());
  EXPECT_FALSE(patterns.Matches("anything"));
}

TEST(PatternSetTest, ABadPatternIsRefusedWithRe2sMessage) {
  PatternSet patterns;
  for (const char* pattern : {"(unclosed", "a**", "[z-a]", "(?<name", "\\"}) {
    std::string error;
    EXPECT_FALSE(patterns.Add(pattern, error)) << pattern;
    EXPECT_FALSE(error.empty()) << pattern;
  }
  std::string error;
  EXPECT_FALSE(patterns.Add("(unclosed", error));
  EXPECT_EQ(error, "missing ): (unclosed");
  // A refused pattern must leave nothing behind: after six refusals the set is still empty.
  EXPECT_TRUE(patterns.empty());
}

// RE2 has no backtracking: a pattern that takes exponential time in a
// backtracking engine is matched at once.
TEST(PatternSetTest, NoPatternBacktracks) {
  PatternSet patterns;
  std::string error;
  ASSERT_TRUE(patterns.Add("^(a+)+$", error)) << error;
  // The final b rules out the anchored match, so a backtracking engine would try each way of
  // splitting the a's between the two repeats.
  EXPECT_FALSE(patterns.Matches(std::string(100000, 'a') + "b"));
}

}  // namespace
}  // namespace zarvinek::web
