/*
 * Pins down what an attribute's value means to the link checker: a link to follow, a link only to
 * check, a base, a srcset, a refresh or nothing. Two tests run tables of pairs through
 * RoleOfAttribute, first without a namespace and then with one, and a third tries IsRefreshPragma
 * on single strings. The tests share no state, and the order of rows does not matter.
 */
#include "engine/web/link_attributes.h"

#include <gtest/gtest.h>

namespace zarvinek::web {
namespace {

using enum AttributeRole;

TEST(LinkAttributesTest, RoleOfEachPair) {
  struct Case {
    const char* element;
    const char* attribute;
    AttributeRole role;
  };
  // Element and attribute count only as a pair: href is followed on a, a plain link on link, a
  // base on base and nothing on div. An empty name on either side must give kNone.
  const Case cases[] = {
      {"a", "href", kFollowedLink},
      {"area", "href", kFollowedLink},
      {"frame", "src", kFollowedLink},
      {"iframe", "src", kFollowedLink},
      {"link", "href", kLink},
      {"base", "href", kBase},
      {"img", "src", kLink},
      {"img", "srcset", kSrcset},
      {"source", "src", kLink},
      {"source", "srcset", kSrcset},
      {"embed", "src", kLink},
      {"script", "src", kLink},
      {"audio", "src", kLink},
      {"track", "src", kLink},
      {"input", "src", kLink},
      {"video", "src", kLink},
      {"video", "poster", kLink},
      {"object", "data", kLink},
      {"form", "action", kLink},
      {"button", "formaction", kLink},
      {"input", "formaction", kLink},
      {"meta", "content", kRefresh},
      // Not links.
      {"a", "src", kNone},
      {"img", "href", kNone},
      {"img", "lowsrc", kNone},
      {"a", "class", kNone},
      {"div", "href", kNone},
      {"object", "src", kNone},
      {"form", "formaction", kNone},
      {"iframe", "srcset", kNone},
      {"meta", "name", kNone},
      {"div", "content", kNone},
      {"link", "", kNone},
      {"", "href", kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoleOfAttribute(c.element, c.attribute), c.role) << c.element << " " << c.attribute;
}

// A browser makes an HTML <image> an <img>; SVG has links of its own, and
// none of HTML's.
TEST(LinkAttributesTest, RolesByNamespace) {
  using enum ElementNamespace;
  struct Case {
    ElementNamespace space;
    const char* element;
    const char* attribute;
    AttributeRole role;
  };
  // The namespace can turn a role round: image has its link in src in HTML and in href in SVG, and
  // each gives kNone in the other. The name feimage stands in lower case, though SVG spells it
  // feImage.
  const Case cases[] = {
      {kHtml, "image", "src", kLink},       {kHtml, "image", "srcset", kSrcset},
      {kHtml, "image", "href", kNone},      {kHtml, "link", "imagesrcset", kSrcset},
      {kHtml, "img", "imagesrcset", kNone}, {kHtml, "a", "xlink:href", kNone},
      {kSvg, "a", "href", kFollowedLink},   {kSvg, "a", "xlink:href", kFollowedLink},
      {kSvg, "image", "href", kLink},       {kSvg, "image", "xlink:href", kLink},
      {kSvg, "use", "href", kLink},         {kSvg, "use", "xlink:href", kLink},
      {kSvg, "feimage", "href", kLink},     {kSvg, "feimage", "xlink:href", kLink},
      {kSvg, "image", "src", kNone},        {kSvg, "script", "src", kNone},
      {kSvg, "g", "href", kNone},           {kSvg, "a", "xlink:title", kNone},
      {kMathMl, "a", "href", kNone},        {kMathMl, "image", "href", kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoleOfAttribute(c.element, c.attribute, c.space), c.role)
        << int(c.space) << " " << c.element << " " << c.attribute;
  }
}

// Only the case of letters is forgiven: the whole string has to match, so a leading space or a
// trailing semicolon already makes it no refresh.
TEST(LinkAttributesTest, RefreshPragmaInAnyCase) {
  EXPECT_TRUE(IsRefreshPragma("refresh"));
  EXPECT_TRUE(IsRefreshPragma("REFRESH"));
  EXPECT_TRUE(IsRefreshPragma("ReFrEsH"));
  EXPECT_FALSE(IsRefreshPragma(" refresh"));
  EXPECT_FALSE(IsRefreshPragma("refresh;"));
  EXPECT_FALSE(IsRefreshPragma("content-type"));
}

}  // namespace
}  // namespace zarvinek::web
