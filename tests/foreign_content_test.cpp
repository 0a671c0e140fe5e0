// Which start tags the tokenizer reads inside <svg> and <math>, and how.
// The expected tags are html5lib's (its tree builder, with the standard's
// rule for "any other end tag" in body; see html_tokenizer_differential.py)
// but for </p> and </br>, where html5lib keeps an older rule.
#include "engine/web/foreign_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/web/html_tokenizer.h"

namespace zarvinek::web {
namespace {

// Each start tag as "svg:NAME", "math:NAME" or "NAME".
class NamespacedNames final : public StartTagSink {
 public:
  void OnStartTag(const StartTag& tag) override {
    std::string prefix = tag.space == ElementNamespace::kSvg      ? "svg:"
                         : tag.space == ElementNamespace::kMathMl ? "math:"
                                                                  : "";
    names.push_back(prefix + std::string(tag.name));
  }
  std::vector<std::string> names;
};

std::vector<std::string> NamesOf(std::string_view document) {
  NamespacedNames sink;
  TokenizeHtml(document, sink);
  return sink.names;
}

TEST(ForeignContentTest, WhatSvgAndMathMlHoldAndWhereHtmlComesBack) {
  struct Case {
    const char* what;
    const char* document;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"CDATA is text", "<svg><![CDATA[ <a href=\"x\"> ]]></svg><b>", {"svg:svg", "b"}},
      {"CDATA runs to ']]>'", "<svg><![CDATA[ ]] ]> ]]]><a>", {"svg:svg", "svg:a"}},
      {"style holds tags",
       "<svg><style><a href=\"x\"></style></svg>",
       {"svg:svg", "svg:style", "svg:a"}},
      {"script holds tags",
       "<svg><script><a></script></svg><b>",
       {"svg:svg", "svg:script", "svg:a", "b"}},
      {"no switch inside MathML either", "<math><style><a>", {"math:math", "math:style", "math:a"}},
      {"self-closing svg holds nothing", "<svg/><style><a></style>", {"svg:svg", "style"}},
      {"title lets HTML in",
       "<svg><title><a></a></title><style><p></style>",
       {"svg:svg", "svg:title", "a", "svg:style", "p"}},
      {"foreignObject lets HTML in, up to its end tag in any case",
       "<svg><foreignObject><style><a></style></FOREIGNOBJECT><style><a>",
       {"svg:svg", "svg:foreignobject", "style", "svg:style", "svg:a"}},
      {"CDATA in an integration point is still CDATA",
       "<svg><foreignObject><![CDATA[<a>]]><b>",
       {"svg:svg", "svg:foreignobject", "b"}},
      {"HTML inside an integration point is closed by its end tags and by implied ones",
       "<svg><foreignObject><p>x<div>y</div><ul><li><li></ul></foreignObject><style><a>",
       {"svg:svg", "svg:foreignobject", "p", "div", "ul", "li", "li", "svg:style", "svg:a"}},
      {"an HTML element left open keeps the integration point open",
       "<svg><desc><span></desc><style><a>",
       {"svg:svg", "svg:desc", "span", "style"}},
      {"a stray <td> opens nothing",
       "<svg><foreignObject><td></foreignObject><style><a>",
       {"svg:svg", "svg:foreignobject", "td", "svg:style", "svg:a"}},
      {"svg inside an integration point",
       "<svg><foreignObject><svg><image></svg></foreignObject><style><a>",
       {"svg:svg", "svg:foreignobject", "svg:svg", "svg:image", "svg:style", "svg:a"}},
      {"an HTML element leaves SVG",
       "<svg><g><p><style><a></style>",
       {"svg:svg", "svg:g", "p", "style"}},
      {"font leaves only with color, face or size",
       "<svg><font><style><a></style></svg><svg><font color=red><style><a></style>",
       {"svg:svg", "svg:font", "svg:style", "svg:a", "svg:svg", "font", "style"}},
      {"a MathML text integration point",
       "<math><mi><style><a></style></mi><style><a>",
       {"math:math", "math:mi", "style", "math:style", "math:a"}},
      {"mglyph stays MathML",
       "<math><mi><mglyph><style><a>",
       {"math:math", "math:mi", "math:mglyph", "math:style", "math:a"}},
      {"annotation-xml lets HTML in when it says so",
       "<math><annotation-xml encoding=TEXT/HTML><style><a></style></annotation-xml>"
       "<annotation-xml><style><a>",
       {"math:math", "math:annotation-xml", "style", "math:annotation-xml", "math:style",
        "math:a"}},
      {"svg in math is MathML",
       "<math><svg><style><a>",
       {"math:math", "math:svg", "math:style", "math:a"}},
      {"but SVG in annotation-xml",
       "<math><annotation-xml><svg><style><a>",
       {"math:math", "math:annotation-xml", "svg:svg", "svg:style", "svg:a"}},
      {"a stray end tag closes nothing",
       "<svg></div><style><a>",
       {"svg:svg", "svg:style", "svg:a"}},
      {"</p> and </br> leave SVG",
       "<svg><g></p><style><a></style><svg></br><style><a>",
       {"svg:svg", "svg:g", "style", "svg:svg", "style"}},
      {"an svg in raw text is text", "<style><svg></style><style><a>", {"style", "style"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NamesOf(c.document), c.names) << c.what << ": " << c.document;
}

}  // namespace
}  // namespace zarvinek::web
