#include "engine/edit_distance.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarvinek {
namespace {

TEST(EditDistanceTest, DistanceWithinALimit) {
  struct Case {
    std::string a, b;
    std::size_t limit;
    std::optional<std::size_t> distance;
  };
  std::vector<Case> cases = {
      {"", "", 0, 0},
      {"connect", "connect", 1, 0},
      {"conect", "connect", 1, 1},
      {"connect", "conect", 1, 1},  // either way round
      {"kitten", "sitting", 3, 3},
      {"kitten", "sitting", 2, std::nullopt},
      {"abc", "", 3, 3},
      {"abc", "", 2, std::nullopt},  // the lengths alone tell
      {"flaw", "lawn", 2, 2},
      {"aaaaaaaaaaaaaaaaaaab", "baaaaaaaaaaaaaaaaaaa", 2, 2},
      {"aaaaaaaaaaaaaaaaaaab", "baaaaaaaaaaaaaaaaaaa", 1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EditDistanceWithin(c.a, c.b, c.limit), c.distance) << c.a << " / " << c.b;
}

// The banded computation against the whole table, for every pair of short
// words over a small alphabet.
TEST(EditDistanceTest, AgreesWithTheWholeTable) {
  auto whole = [](const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
      d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
      d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      for (std::size_t j = 1; j <= b.size(); ++j) {
        d[i][j] = std::min(
            {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      }
    }
    return d[a.size()][b.size()];
  };
  std::vector<std::string> words = {""};
  for (std::size_t length = 1; length <= 4; ++length) {
    std::size_t count = words.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (words[i].size() == length - 1) {
        words.push_back(words[i] + "a");
        words.push_back(words[i] + "b");
        words.push_back(words[i] + "c");
      }
    }
  }
  for (const std::string& a : words) {
    for (const std::string& b : words) {
      std::size_t expected = whole(a, b);
      for (std::size_t limit = 0; limit <= 3; ++limit) {
        std::optional<std::size_t> got = EditDistanceWithin(a, b, limit);
        if (expected <= limit)
          ASSERT_EQ(got, expected) << a << " / " << b << " within " << limit;
        else
          ASSERT_EQ(got, std::nullopt) << a << " / " << b << " within " << limit;
      }
    }
  }
}

}  // namespace
}  // namespace zarvinek
