#include "cli/duration_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvinek {
namespace {

TEST(DurationTextTest, NumbersWithTheirUnitsAddUp) {
  struct Case {
    std::string text;
    std::int64_t seconds;
  };
  std::vector<Case> cases = {
      {"30s", 30},     {"10m", 600},    {"2h", 7200},      {"1d", 86400},
      {"2w", 1209600}, {"1h30m", 5400}, {"1d12h", 129600}, {"0s", 0},
      {"007m", 420},   {"90m", 5400},   {"1m1m", 120},
  };
  for (const Case& c : cases) {
    std::chrono::seconds duration{-1};
    std::string error;
    EXPECT_TRUE(ParseDuration(c.text, duration, error)) << c.text << ": " << error;
    EXPECT_EQ(duration.count(), c.seconds) << c.text;
  }
}

TEST(DurationTextTest, AnythingElseIsRefusedWithAnExample) {
  for (std::string text : {"", "30", "1d2", "s", "-1d", "+1d", "1.5h", "1 d", "1D", "1y", "d1",
                           "1h 30m", "99999999999999999999s", "9999999999999999w"}) {
    std::chrono::seconds duration{7};
    std::string error;
    EXPECT_FALSE(ParseDuration(text, duration, error)) << text;
    EXPECT_EQ(error, "'" + text +
                         "' is no duration: write a whole number and its unit s, m, h, d or w, "
                         "e.g. 30s, 10m, 2h, 1d, 1h30m");
    EXPECT_EQ(duration.count(), 7);  // untouched
  }
}

TEST(DurationTextTest, SecondsWholeOrWithAFraction) {
  struct Case {
    std::string text;
    std::int64_t ms;
  };
  for (const Case& c : std::vector<Case>{
           {"20", 20'000}, {"0.5", 500}, {"1.25", 1'250}, {"0.001", 1}, {"86400", 86'400'000}}) {
    std::chrono::milliseconds duration{};
    std::string error;
    EXPECT_TRUE(ParseSeconds(c.text, duration, error)) << c.text << ": " << error;
    EXPECT_EQ(duration.count(), c.ms) << c.text;
  }
  for (std::string text : {"", "0", "0.0", "0.0001", "86400.001", "1.", ".5", "-1", "1e3", "20s",
                           "1,5", "9999999999999999999"}) {
    std::chrono::milliseconds duration{7};
    std::string error;
    EXPECT_FALSE(ParseSeconds(text, duration, error)) << text;
    EXPECT_EQ(error, "'" + text +
                         "' is no number of seconds: write one greater than 0 and at most a "
                         "day, e.g. 20 or 0.5");
    EXPECT_EQ(duration.count(), 7);
  }
}

}  // namespace
}  // namespace zarvinek
