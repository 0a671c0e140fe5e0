#include "engine/web/url_passwords.h"

#include <gtest/gtest.h>

namespace zarvinek::web {
namespace {

TEST(UrlPasswordsTest, EveryPasswordIsMaskedAndNothingElse) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://jana:heslo@example.org/", "http://jana:***@example.org/"},
      {"! index.html (3): https://jana:heslo@example.org:8080/a?b#c",
       "! index.html (3): https://jana:***@example.org:8080/a?b#c"},
      {"//jana:heslo@cdn.example.org/x.js", "//jana:***@cdn.example.org/x.js"},
      {"href=\"ftp://u:p@h\" and 'http://v:q@k/'", "href=\"ftp://u:***@h\" and 'http://v:***@k/'"},
      {"http:\\\\u:p@h\\x", "http:\\\\u:***@h\\x"},         // as a browser reads it, '\' for '/'
      {"http://a:b@c@host/", "http://a:***@host/"},         // up to the last '@'
      {"http://'ana:it's@host/", "http://'ana:***@host/"},  // quotes are the user's
      {"http://u:p:q@host/", "http://u:***@host/"},
      {"http://u:p@h/ -> http://u:p@h/final", "http://u:***@h/ -> http://u:***@h/final"},
      // A password that is none, or already masked, stays.
      {"http://jana@example.org/", nullptr},
      {"http://jana:@example.org/", nullptr},
      {"http://example.org:8080/a@b", nullptr},
      {"http://jana:***@example.org/", nullptr},
      {"mailto:jana@example.org", nullptr},
      {"a//b:c@d", nullptr},  // a path, no URL
      {"http://example.org/path//x:y@z", nullptr},
      {"no URL at all", nullptr},
  };
  for (const auto& [text, expected] : cases) {
    std::string masked = "untouched";
    bool changed = MaskUrlPasswords(text, masked);
    EXPECT_EQ(changed, expected != nullptr) << text;
    EXPECT_EQ(masked, expected != nullptr ? expected : "untouched") << text;
    EXPECT_EQ(WithUrlPasswordsMasked(text), expected != nullptr ? expected : text) << text;
  }
}

}  // namespace
}  // namespace zarvinek::web
