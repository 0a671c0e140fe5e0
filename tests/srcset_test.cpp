#include "engine/web/srcset.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace zarvinek::web {
namespace {

TEST(SrcsetTest, OneUrlPerCandidate) {
  struct Case {
    std::string_view srcset;
    std::vector<std::string_view> urls;
  };
  const Case cases[] = {
      {"a.png", {"a.png"}},
      {"a.png 1x, b.png 2x", {"a.png", "b.png"}},
      {"a.png 100w,b.png 200w", {"a.png", "b.png"}},
      {"  \n a.png\t1x ,\n\n b.png  2x  ", {"a.png", "b.png"}},
      // Commas inside a URL belong to it; those at its end do not.
      {"a,b.png 1x, c.png,, d.png", {"a,b.png", "c.png", "d.png"}},
      {"data:image/png;base64,iVBO 1x, e.png 2x", {"data:image/png;base64,iVBO", "e.png"}},
      // A comma inside parentheses does not end the descriptors.
      {"a.png (x, y) 1x, b.png", {"a.png", "b.png"}},
      {"a.png foo(, bar), b.png", {"a.png", "b.png"}},
      // Unclosed parentheses swallow the rest.
      {"a.png (1x, b.png", {"a.png"}},
      // A descriptor a browser rejects: the URL is kept all the same.
      {"a.png 2q, b.png 1x 2x", {"a.png", "b.png"}},
      {"a.png 1x b.png 2x", {"a.png"}},
      {"", {}},
      {" , ,, ", {}},
  };
  std::vector<std::string_view> urls = {"left over"};
  for (const Case& c : cases) {
    SplitSrcset(c.srcset, urls);
    EXPECT_EQ(urls, c.urls) << c.srcset;
  }
}

}  // namespace
}  // namespace zarvinek::web
