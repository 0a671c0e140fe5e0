#include "engine/web/page_links.h"

#include "engine/web/markdown_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvinek::web {
namespace {

struct Placed {
  std::string value;
  WebLine line;
  WebColumn column;
  WebColumn endColumn;
  bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& placed) {
  return out << placed.value << " " << placed.line << ":" << placed.column << "-"
             << placed.endColumn;
}

std::vector<Placed> PlacesOf(std::string_view page) {
  PageLinks links;
  links.PlaceColumns(true);
  TokenizeHtml(page, links);
  std::vector<Placed> placed;
  for (const PageLinks::Link& link : links.links())
    placed.push_back({std::string(links.Value(link)), link.line, link.column, link.endColumn});
  return placed;
}

// Each link is placed at its value as written: the column of its first
// character and the one just after its last, in UTF-16 units of the line.
TEST(PageLinksTest, EachLinkHasTheColumnsOfItsValueAsWritten) {
  PageLinks unplaced;  // unless asked, no columns
  TokenizeHtml("<a href=x>", unplaced);
  EXPECT_EQ(unplaced.links().at(0).column, 0u);
  EXPECT_EQ(PlacesOf("<a href=\"a.html\">\n  <img src=b.png>"),
            (std::vector<Placed>{{"a.html", 1, 10, 16}, {"b.png", 2, 12, 17}}));
  // Character references are as long as they are written.
  EXPECT_EQ(PlacesOf("<a href='?a=1&amp;b=2'>"), (std::vector<Placed>{{"?a=1&b=2", 1, 10, 22}}));
  // é and an emoji before the value; the value itself with an é.
  EXPECT_EQ(PlacesOf("caf\xC3\xA9 \xF0\x9F\x98\x80 <a href=\"\xC3\xA9.html\">"),
            (std::vector<Placed>{{"\xC3\xA9.html", 1, 18, 24}}));
  // A value that goes on past its line has no end column; the next link's
  // columns count from its own line.
  EXPECT_EQ(PlacesOf("<a href=\"a\nb.html\"><a href=c.html>"),
            (std::vector<Placed>{{"a\nb.html", 1, 10, 0}, {"c.html", 2, 17, 23}}));
  // Every candidate of a srcset at the whole value; an empty value.
  EXPECT_EQ(PlacesOf("<img srcset=\"a.png 1x, b.png 2x\"><a href=\"\">"),
            (std::vector<Placed>{{"a.png", 1, 14, 32}, {"b.png", 1, 14, 32}, {"", 1, 43, 43}}));
}

// A Markdown page's links have no columns: those of the HTML it becomes, or
// of its pieces of HTML, are not those of its own lines.
TEST(PageLinksTest, MarkdownLinksHaveNoColumns) {
  PageLinks links;
  links.PlaceColumns(true);
  ReadPage("a.md", "See [x](y.html) and <a href=\"z.html\">.\n", links);
  ASSERT_EQ(links.links().size(), 2u);
  for (const PageLinks::Link& link : links.links())
    EXPECT_EQ(link.column, 0u) << links.Value(link);
}

}  // namespace
}  // namespace zarvinek::web
