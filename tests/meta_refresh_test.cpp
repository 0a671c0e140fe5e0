#include "engine/web/meta_refresh.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace zarvinek::web {
namespace {

TEST(MetaRefreshTest, UrlOfTheContent) {
  struct Case {
    std::string_view content;
    std::optional<std::string_view> url;
  };
  const Case cases[] = {
      {"0; url=next.html", "next.html"},
      {"5;URL='next.html'", "next.html"},
      {"5 ; Url = \"a b.html\" trailing", "a b.html"},
      {"5, url='next.html", "next.html"},
      {"3.5; url=x.html", "x.html"},
      {".5 x.html", "x.html"},
      {"0;next.html", "next.html"},
      {"0; 'quoted.html' rest", "quoted.html"},
      // A word that only begins like "url=" is the URL itself.
      {"0; urn:x", "urn:x"},
      {"0; ux.html", "ux.html"},
      {"0; url x.html", "url x.html"},
      {"0; url=", ""},
      // Only a time: the page reloads itself, no link.
      {"5", std::nullopt},
      {"  5 ; ", std::nullopt},
      {"5.0.1", std::nullopt},
      // No time: no refresh at all.
      {"", std::nullopt},
      {"url=x.html", std::nullopt},
      {"5x; url=x.html", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RefreshUrl(c.content), c.url) << c.content;
}

}  // namespace
}  // namespace zarvinek::web
