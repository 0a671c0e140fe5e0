#include "engine/web/uri_reference.h"

#include <gtest/gtest.h>

namespace zarvinek::web {
namespace {

TEST(UriReferenceTest, ResolvesTheExamplesOfRfc3986) {
  constexpr const char* kBase = "http://a/b/c/d;p?q";
  const std::pair<const char*, const char*> cases[] = {
      // 5.4.1 Normal Examples
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      // 5.4.2 Abnormal Examples
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
  };
  for (const auto& [reference, expected] : cases)
    EXPECT_EQ(ResolveUriReference(kBase, reference), expected) << reference;
}

TEST(UriReferenceTest, AnAuthorityWithoutPathGetsOne) {
  EXPECT_EQ(ResolveUriReference("https://example.org", "x.html"), "https://example.org/x.html");
  // A colon after a byte that no scheme holds belongs to the path.
  EXPECT_EQ(ResolveUriReference("https://example.org/a/", "a b:c"), "https://example.org/a/a b:c");
}

TEST(UriReferenceTest, Splits) {
  UriParts parts = SplitUriReference("https://user@host:8080/p/q?x=1#frag");
  EXPECT_EQ(parts.scheme, "https");
  EXPECT_EQ(parts.authority, "user@host:8080");
  EXPECT_EQ(parts.path, "/p/q");
  EXPECT_EQ(parts.query, "x=1");
  EXPECT_EQ(parts.fragment, "frag");
  UriParts bare = SplitUriReference("p");
  EXPECT_FALSE(bare.hasScheme || bare.hasAuthority || bare.hasQuery || bare.hasFragment);
  EXPECT_EQ(bare.path, "p");
}

}  // namespace
}  // namespace zarvinek::web
