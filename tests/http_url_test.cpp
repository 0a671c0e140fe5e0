#include "engine/web/http_url.h"

#include <gtest/gtest.h>

namespace zarvinek::web {
namespace {

// Each address as a browser reads it; an empty expectation means that a
// browser goes nowhere (the text is no URL).
struct UrlCase {
  const char* input;
  const char* expected;
};

void ExpectParses(std::initializer_list<UrlCase> cases) {
  for (const UrlCase& test : cases) {
    std::optional<HttpUrl> url = ParseHttpUrl(test.input);
    if (*test.expected == '\0')
      EXPECT_FALSE(url.has_value()) << test.input << " -> " << url->Serialized();
    else if (!url)
      ADD_FAILURE() << test.input << " is refused; expected " << test.expected;
    else
      EXPECT_EQ(url->Serialized(), test.expected) << test.input;
  }
}

TEST(HttpUrlTest, BackslashesAreSlashesAndSlashesRunTogether) {
  ExpectParses({
      {"http://A\\@B/", "http://a/@B/"},  // host A, never B
      {"http:\\\\example.org\\a\\b", "http://example.org/a/b"},
      {"http:/\\/\\example.org/", "http://example.org/"},
      {"http:example.org/a", "http://example.org/a"},
      {"http://a?x", "http://a/?x"},
      {"http://a#x", "http://a/#x"},
  });
}

TEST(HttpUrlTest, WhatAUrlCannotHoldIsPercentEncoded) {
  ExpectParses({
      {"http://example.org/my file.pdf", "http://example.org/my%20file.pdf"},
      {"http://a/?q=a b'\"<>", "http://a/?q=a%20b%27%22%3C%3E"},
      {"http://a/#frag ment`\"", "http://a/#frag%20ment%60%22"},
      {"http://a/p?q#f#g", "http://a/p?q#f#g"},
      {"http://a/{}`^|[]", "http://a/%7B%7D%60^|[]"},
      {"http://a/\xc3\xa9?\xc3\xa9#\xc3\xa9", "http://a/%C3%A9?%C3%A9#%C3%A9"},
      {"http://a/100%25/%zz", "http://a/100%25/%zz"},  // a '%' is never encoded again
  });
}

TEST(HttpUrlTest, TabsAndLineBreaksAreDroppedAndTheEndsTrimmed) {
  ExpectParses({
      {"  http://example.org/\ta\n", "http://example.org/a"},
      {"http://ex\tam\r\nple.org/", "http://example.org/"},
      {"\x01http://a/ \x1f", "http://a/"},
  });
}

TEST(HttpUrlTest, SchemeHostAndPortAreReadInOneSpelling) {
  ExpectParses({
      {"HTTP://Example.ORG:80/a", "http://example.org/a"},
      {"https://example.org:443/", "https://example.org/"},
      {"https://example.org:8443/", "https://example.org:8443/"},
      {"http://example.org:443/", "http://example.org:443/"},
      {"http://host:/x", "http://host/x"},
      {"http://host:065535/", "http://host:65535/"},
      {"http://%41.com/", "http://a.com/"},
      {"http://\xe6\x97\xa5\xe6\x9c\xac.example/", "http://\xe6\x97\xa5\xe6\x9c\xac.example/"},
      {"http://host:65536/", ""},
      {"http://host:8a/", ""},
      {"http://ex%20ample/", ""},
      {"http://exa<mple/", ""},
      {"http://a%2fb/", ""},
      {"http://\xff/", ""},
      {"http:///", ""},
      {"http:", ""},
      {"mailto:x@y", ""},
      {"ftp://a/", ""},
      {"//a/", ""},
  });
}

TEST(HttpUrlTest, UserInfoEndsAtTheLastAt) {
  ExpectParses({
      {"http://user:pa ss@example.org/", "http://user:pa%20ss@example.org/"},
      {"http://a@b@c/", "http://a%40b@c/"},
      {"http://a:b:c@host/", "http://a:b%3Ac@host/"},
      {"http://@host/", "http://host/"},
      {"http://:pw@host/", "http://:pw@host/"},
      {"http://user@/", ""},
  });
}

TEST(HttpUrlTest, Ipv4AddressesInEveryWritingBrowsersTake) {
  ExpectParses({
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://127.0.0.1./", "http://127.0.0.1/"},
      {"http://0300.0250.0.1/", "http://192.168.0.1/"},
      {"http://4294967295/", "http://255.255.255.255/"},
      {"http://1.65535/", "http://1.0.255.255/"},
      {"http://4294967296/", ""},
      {"http://1.2.3.256/", ""},
      {"http://256.1/", ""},
      {"http://1.2.3.4.5/", ""},
      {"http://foo.09/", ""},  // ends in a number: an address or nothing
      {"http://foo.0x/", ""},
      {"http://1.2.0xg/", "http://1.2.0xg/"},  // a name
  });
}

TEST(HttpUrlTest, Ipv6AddressesAreCompressed) {
  ExpectParses({
      {"http://[::1]:80/", "http://[::1]/"},
      {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[1:0:0:2:0:0:3:4]/", "http://[1::2:0:0:3:4]/"},
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"http://[ABCD::]:8080/", "http://[abcd::]:8080/"},
      {"http://[1:2:3:4:5:6:7:8]/", "http://[1:2:3:4:5:6:7:8]/"},
      {"http://[::1/", ""},
      {"http://[::1.2.3.4x]/", ""},
      {"http://[::01.2.3.4]/", ""},
      {"http://[1:2:3:4:5:6:7:8:9]/", ""},
      {"http://[1::2::3]/", ""},
      {"http://[1:2]/", ""},
      {"http://[12345::]/", ""},
  });
}

TEST(HttpUrlTest, DotSegmentsAreFoldedAlsoWhenEncoded) {
  ExpectParses({
      {"http://a/b/c/./../../g", "http://a/g"},
      {"http://a/b/%2e%2E/c", "http://a/c"},
      {"http://a/b/.%2e/c", "http://a/c"},
      {"http://a/b/..", "http://a/"},
      {"http://a/b/.", "http://a/b/"},
      {"http://a/..", "http://a/"},
      {"http://a/b/...", "http://a/b/..."},
      {"http://a/b/../?q/../", "http://a/?q/../"},
  });
}

TEST(HttpUrlTest, PartsAreKeptApart) {
  std::optional<HttpUrl> url = ParseHttpUrl("https://u:p@Host:8080/a/b?q#f");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "u");
  EXPECT_EQ(url->password, "p");
  EXPECT_EQ(url->host, "host");
  EXPECT_EQ(url->port, 8080);
  EXPECT_EQ(url->path, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(url->query, "q");
  EXPECT_EQ(url->fragment, "f");
}

}  // namespace
}  // namespace zarvinek::web
