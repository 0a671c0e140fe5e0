/*
 * Checks how host patterns are validated and lowered, and which rule a host then gets. The first
 * test passes the lowered output of IsHostPattern on to RuleOfHost; the second tries IsHostPattern
 * alone.
 */
#include "engine/web/host_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvinek::web {
namespace {

TEST(HostSettingsTest, TheNameItselfWinsThenTheLongestNameAbove) {
  std::vector<HostRule> rules;
  // The broad "*.example.org" stands first on purpose: a lookup that took the first match would
  // give it to docs.example.org and v2.api.example.org too.
  for (std::string pattern :
       {"*.example.org", "docs.example.org", "*.api.example.org", "[::1]", "127.0.0.1"}) {
    std::string lowered;
    MessageText error;
    ASSERT_TRUE(IsHostPattern(pattern, lowered, error)) << error.English();
    rules.push_back({lowered, {}});
  }
  struct Case {
    std::string host;
    std::string rule;  // empty: none
  };
  const Case cases[] = {
      {"docs.example.org", "docs.example.org"},
      {"www.example.org", "*.example.org"},
      {"a.b.example.org", "*.example.org"},
      {"v2.api.example.org", "*.api.example.org"},
      {"api.example.org", "*.example.org"},  // "*.api..." is for the names below it
      {"example.org", ""},
      {"badexample.org", ""},
      {"example.org.evil", ""},
      {"[::1]", "[::1]"},
      {"127.0.0.1", "127.0.0.1"},
      {"127.0.0.10", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    const HostRule* rule = RuleOfHost(rules, c.host);
    // A null result means that no rule applies; it is turned into the empty string that such cases
    // expect.
    EXPECT_EQ(rule == nullptr ? std::string() : rule->pattern, c.rule);
  }
}

TEST(HostSettingsTest, PatternsAreHostNamesInAnyCaseOrAddresses) {
  struct Case {
    std::string pattern;
    bool valid;
    std::string lowered;
  };
  const Case cases[] = {
      {"GitHub.com", true, "github.com"},
      {"*.GitHub.io", true, "*.github.io"},
      {"[2001:DB8::1]", true, "[2001:db8::1]"},
      {"", false, ""},
      {"*.", false, ""},
      {"*", false, ""},
      {"git*.com", false, ""},
      {"github.com:443", false, ""},
      {"https://github.com", false, ""},
      {"*.[::1]", false, ""},
      {"a b", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::string lowered;
    // Fresh for each case, so a message left by an earlier pattern cannot satisfy a later check.
    MessageText error;
    EXPECT_EQ(IsHostPattern(c.pattern, lowered, error), c.valid) << error.English();
    if (c.valid)
      EXPECT_EQ(lowered, c.lowered);
    else
      EXPECT_TRUE(error.English().starts_with("'" + c.pattern + "' is no host pattern"))
          << error.English();
  }
}

}  // namespace
}  // namespace zarvinek::web
