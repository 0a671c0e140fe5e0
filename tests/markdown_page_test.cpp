/*
 * Checks the links, heading ids and anchors that are read from Markdown. Small pages written by
 * hand fix the exact results, including line numbers. Generated pages and the Markdown files of
 * the system are compared with a reference instead: ReferenceLinks has cmark-gfm render the page
 * and tokenizes that HTML, while OurLinks reads the same text with ReadMarkdownPage. Both fill a
 * PageLinks and reduce it to elements and decoded addresses, so the two lists can be compared
 * directly, order included.
 */
#include "engine/web/markdown_page.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/web/link_target.h"
#include "engine/web/site_pages.h"

namespace zarvinek::web {
namespace {

// "element attribute value (line)" for each link of a page.
std::vector<std::string> LinksOf(const PageLinks& links) {
  std::vector<std::string> out;
  for (const PageLinks::Link& link : links.links()) {
    // The parts are copied into a string of their own, so the result stays valid after the
    // PageLinks it came from is gone, as in MarkdownLinks.
    out.push_back(std::string(links.Element(link)) + " " + std::string(links.Attribute(link)) +
                  " " + std::string(links.Value(link)) + " (" + std::to_string(link.line) + ")");
  }
  return out;
}

std::vector<std::string> MarkdownLinks(std::string_view text) {
  PageLinks links;
  ReadMarkdownPage(text, links);
  return LinksOf(links);
}

TEST(MarkdownPageTest, FindsEachKindOfLinkOnItsLine) {
  struct Case {
    const char* markdown;
    std::vector<std::string> links;
  };
  const std::vector<Case> cases = {
      {"# Title\n\nSee [the guide](docs/guide.md#start \"Guide\").\n",
       {"a href docs/guide.md#start (3)"}},
      {"text\n![logo](img/logo.png)\n", {"img src img/logo.png (2)"}},
      {"Use [the manual][man] and [man].\n\n[man]: <manual page.md>\n",
       {"a href manual page.md (1)", "a href manual page.md (1)"}},
      {"[unused]: nowhere.md\n", {}},
      {"mail <https://example.org/a> or <me@example.org>\n",
       {"a href https://example.org/a (1)", "a href mailto:me@example.org (1)"}},
      // Bare URLs of GitHub's extension, one at the start of a line, to
      // which cmark gives no position of its own.
      {"first\nhttps://example.org/b and www.example.org\n",
       {"a href https://example.org/b (2)", "a href http://www.example.org (2)"}},
      {"an <a href=\"inline.html\">inline</a> tag\n", {"a href inline.html (1)"}},
      {"para\n\n<div>\n<p>x</p>\n<img src=\"block.png\"\n  srcset=\"big.png 2x\">\n</div>\n",
       {"img src block.png (5)", "img srcset big.png (6)"}},
      {"`[not](a.md)`\n\n    [nor](b.md)\n\n```\n<a href=c.html>\n```\n", {}},
      {"| a | b |\n|---|---|\n| [x](cell.md) | \\| |\n", {"a href cell.md (3)"}},
      {"[escaped](a\\_b.md) [entity](a&amp;b.md)\n", {"a href a_b.md (1)", "a href a&b.md (1)"}},
      {"line\r\n\r\n[crlf](c.md)\r\n", {"a href c.md (3)"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MarkdownLinks(c.markdown), c.links) << c.markdown;
}

TEST(MarkdownPageTest, HeadingIdsAsGitHubMakesThem) {
  struct Case {
    std::vector<const char*> headings;
    std::vector<std::string> ids;
  };
  // Letters are lowered, also outside ASCII, punctuation is dropped and each space becomes a
  // hyphen. Two hyphens in a row can therefore come from two spaces or from a dash that stood
  // between two spaces. A repeated heading gets the next free number: after "a-1" and "a", a
  // second "a" becomes "a-2", since "a-1" is taken.
  const std::vector<Case> cases = {
      {{"Installation"}, {"installation"}},
      {{"Hello, World!"}, {"hello-world"}},
      {{"C++ API (v2.0)"}, {"c-api-v20"}},
      {{"snake_case and kebab-case"}, {"snake_case-and-kebab-case"}},
      {{"Two  spaces"}, {"two--spaces"}},
      {{"Údržba a ČIŠTĚNÍ"}, {"údržba-a-čištění"}},
      {{"Ελληνικά Русский"}, {"ελληνικά-русский"}},
      {{"Dash — and “quotes”"}, {"dash--and-quotes"}},
      {{"Usage", "Usage", "Usage"}, {"usage", "usage-1", "usage-2"}},
      {{"a-1", "a", "a"}, {"a-1", "a", "a-2"}},
      {{"!!!"}, {""}},
  };
  for (const Case& c : cases) {
    // Made anew for each case, because it remembers the ids it has given and the result of Next
    // depends on the headings before.
    MarkdownHeadingIds ids;
    std::vector<std::string> got;
    for (const char* heading : c.headings)
      got.push_back(ids.Next(heading));
    EXPECT_EQ(got, c.ids) << c.headings.front();
  }
}

TEST(MarkdownPageTest, AnchorsAreHeadingsAndTheIdsOfItsHtml) {
  PageAnchors anchors = AnchorsOfPage("README.md",
                                      "# Getting `started`\n\n"
                                      "Setext *heading*\n"
                                      "----------------\n\n"
                                      "## Getting started\n\n"
                                      "<a name=\"legacy\"></a>\n\n"
                                      "text <span id=\"inline-id\">x</span>\n");
  // The second "Getting started" differs from the first in its markup, yet gets the suffix -1, so
  // markup does not count towards the id. The names "top" and "" are held although nothing in the
  // page defines them.
  for (const char* held :
       {"getting-started", "setext-heading", "getting-started-1", "legacy", "inline-id", "top", ""})
    EXPECT_TRUE(anchors.Holds(held)) << held;
  for (const char* missing : {"Getting-started", "getting-started-2", "heading"})
    EXPECT_FALSE(anchors.Holds(missing)) << missing;
  // An HTML page is read as HTML, whatever it holds.
  EXPECT_FALSE(AnchorsOfPage("page.html", "# Title\n").Holds("title"));
  EXPECT_TRUE(AnchorsOfPage("page.html", "<h1 id=title>").Holds("title"));
}

// The reference: the HTML that cmark-gfm itself makes of a page (raw HTML
// kept, the same extensions), read by the HTML tokenizer. Its links must
// be ours, in the same order, once the percent-encoding that the HTML
// writer adds is undone on both sides.
std::vector<std::string> ReferenceLinks(const std::string& markdown) {
  // The extensions must be registered before cmark_find_syntax_extension can find them by name.
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_UNSAFE);
  for (const char* name : {"autolink", "table", "strikethrough", "tasklist"})
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  cmark_node* document = cmark_parser_finish(parser);
  // Without CMARK_OPT_UNSAFE the renderer would leave out raw HTML, and the links in it would be
  // missing from the reference. The list of extensions belongs to the parser, so the parser is
  // freed after rendering.
  char* html =
      cmark_render_html(document, CMARK_OPT_UNSAFE, cmark_parser_get_syntax_extensions(parser));
  PageLinks links;
  TokenizeHtml(html, links);
  std::vector<std::string> out;
  for (const PageLinks::Link& link : links.links()) {
    std::string decoded;
    AppendPercentDecoded(decoded, links.Value(link));
    // Attribute and line are left out, since a line of the rendered HTML says nothing about the
    // line in the Markdown.
    out.push_back(std::string(links.Element(link)) + " " + decoded);
  }
  free(html);
  cmark_node_free(document);
  cmark_parser_free(parser);
  return out;
}

std::vector<std::string> OurLinks(const std::string& markdown) {
  PageLinks links;
  ReadMarkdownPage(markdown, links);
  std::vector<std::string> out;
  for (const PageLinks::Link& link : links.links()) {
    std::string decoded;
    // Decoding is needed on this side too, because a page may hold an encoded address itself:
    // img/p%20q.png becomes "img/p q.png" in both lists.
    AppendPercentDecoded(decoded, links.Value(link));
    out.push_back(std::string(links.Element(link)) + " " + decoded);
  }
  return out;
}

std::string GeneratedMarkdown(std::mt19937& random) {
  // The pieces are joined without separators, so they also meet in odd ways. A definition cannot
  // interrupt a paragraph, for example, so "\n[ref]: ref.md" right after running text is just more
  // text, and [ref] stays plain unless another copy defines it.
  static const char* const kPieces[] = {
      "# Heading [in](h.md)\n",
      "text [link](a.md#frag) more ",
      "![image](img/p%20q.png \"t\") ",
      "[ref] [other][ref2] ",
      "\n[ref]: ref.md\n[ref2]: <sp ace.md> 'title'\n",
      "<https://example.org/x?y=1&z=2> ",
      "www.example.com/path ",
      "https://bare.example.org/a_(b) ",
      "<a href=\"raw.html\">raw</a> ",
      "\n\n<div class=x>\n<img src=\"blk.png\">\n</div>\n\n",
      "`[code](no.md)` ",
      "\n\n```\n[fenced](no.md)\n```\n\n",
      "\n\n| h | [t](table.md) |\n|---|---|\n| ![c](c.png) | x |\n\n",
      "- [ ] [task](task.md)\n",
      "[émoji ünïcode](ü.md) ",
      "[amp](a&amp;b.md) [esc](a\\*b.md) ",
      "\n> quote [q](q.md)\n",
      "*[em](em.md)* ~~[del](del.md)~~ ",
      "\n",
  };
  std::string markdown;
  const int count = std::uniform_int_distribution<int>(1, 30)(random);
  for (int i = 0; i < count; ++i)
    markdown +=
        kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(random)];
  return markdown;
}

TEST(MarkdownPageTest, LinksEqualThoseOfCmarksOwnHtmlOnGeneratedPages) {
  // A fixed seed makes the run repeatable, and one engine serves all 500 pages, so that they
  // differ from each other.
  std::mt19937 random(27);
  for (int i = 0; i < 500; ++i) {
    const std::string markdown = GeneratedMarkdown(random);
    ASSERT_EQ(OurLinks(markdown), ReferenceLinks(markdown)) << markdown;
  }
}

// The Markdown files that Debian's packages install beside their
// documentation.
TEST(MarkdownPageTest, LinksEqualThoseOfCmarksOwnHtmlOnDebiansMarkdown) {
  std::size_t files = 0;
  std::error_code error;
  // The overloads with an error code do not throw. If the directory is missing, the loop body does
  // not run and the test is skipped below; an error on the way ends the walk with the files
  // compared so far.
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string path = it->path().string();
    if (!it->is_regular_file() || !HasMarkdownExtension(path))
      continue;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ++files;
    // Expected rather than asserted, so that one differing file does not hide the others.
    EXPECT_EQ(OurLinks(text.str()), ReferenceLinks(text.str())) << path;
  }
  if (files == 0)
    GTEST_SKIP() << "no Markdown file below /usr/share/doc";
  std::cout << files << " Markdown files compared\n";
}

}  // namespace
}  // namespace zarvinek::web
