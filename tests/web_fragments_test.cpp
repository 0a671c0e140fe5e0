// The fragments and the exclusions of a web run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/web/web_run.h"
#include "platform/memory_file_system.h"
#include "tests/utf16_text.h"

namespace zarvinek::web {
namespace {

using Call = MemoryFileSystem::Call;
using Lines = std::vector<std::string>;

// The verdicts of a run as "MARKER LINK -> TARGET (REASON)".
class VerdictHost final : public WebRunHost {
 public:
  // The view is copied into a string, so the tests can read the line after the run has ended.
  void AddResultLine(std::string_view line) override { lines.emplace_back(line); }
  void OnDocumentStarted(std::string_view path, const CheckTally&, Count) override {
    started.emplace_back(path);
  }
  // Called for links that print no result line as well, so verdicts can be longer than lines.
  void OnVerdict(const LinkVerdict& v, const CheckTally&) override {
    // The marker's value is itself the character to print, such as '*' or '!'.
    std::string text(1, static_cast<char>(v.marker));
    text.append(" ").append(v.link);
    // An excluded link and a sound link within the same document come without a target, and the
    // arrow is then left out: "# #top".
    if (!v.target.empty())
      text.append(" -> ").append(v.target);
    if (v.reason != Reason::kNone)
      text.append(" (").append(ReasonWord(v.reason)).append(")");
    verdicts.push_back(text);
  }
  void OnDocumentNotOpened(std::string_view path, const MessageText&) override {
    notOpened.emplace_back(path);
  }
  void OnMessage(const MessageText& message) override { messages.push_back(message.English()); }

  Lines lines, started, verdicts, notOpened, messages;
};

class WebFragmentsTest : public ::testing::Test {
 protected:
  // Checks the given files or directories with the fixture's current options. The host is replaced
  // first, so its lists describe this run alone, while options and fs carry over: a test that runs
  // twice must set back the options it changed and clear fs.calls if it counts them.
  WebRunResult Run(std::vector<std::string> files) {
    options.files = std::move(files);
    host = VerdictHost();
    return RunWebCheck(options, fs, host);
  }

  MemoryFileSystem fs;
  WebCheckOptions options;
  VerdictHost host;
};

TEST_F(WebFragmentsTest, AFragmentMustNameAnIdOrTheNameOfAnA) {
  // Each anchor tries one way of writing it: without quotes, with a space, with the attribute name
  // in capitals, twice on the page, as a name, with character references, and with a bare percent
  // sign. The last two stand in a comment and in a script, where they are no anchors.
  fs.AddFile("site/guide.html",
             "<h1 id=intro>x</h1><h2 id='two words'></h2><h2 ID=\"Install\"></h2>"
             "<h2 id=dup></h2><p id=dup></p><a name=legacy></a><div name=div-name></div>"
             "<h3 id=\"&#x10D;&aacute;st\"></h3><span id=\"100%\"></span>"
             "<!-- <p id=in-comment> --><script>var s = '<p id=in-script>';</script>");
  fs.AddFile("site/index.html",
             "<a href=guide.html#intro></a>\n"
             "<a href=guide.html#two%20words></a>\n"
             "<a href=guide.html#Install></a>\n"
             "<a href=guide.html#install></a>\n"
             "<a href=guide.html#dup></a>\n"
             "<a href=guide.html#legacy></a>\n"
             "<a href=guide.html#div-name></a>\n"
             "<a href=guide.html#%C4%8D%C3%A1st></a>\n"
             "<a href=guide.html#částka></a>\n"
             "<a href=guide.html#100%25></a>\n"
             "<a href=guide.html#in-comment></a>\n"
             "<a href=guide.html#in-script></a>\n"
             "<a href=guide.html#></a>\n"
             "<a href=guide.html#ToP></a>\n"
             "<a href='guide.html?q=1#intro'></a>\n");
  Run({"site/index.html"});
  // A fragment is percent-decoded and then compared with case: %C4%8D%C3%A1st meets the id written
  // as &#x10D;&aacute;st, and 100%25 meets "100%", but install does not meet "Install". An empty
  // fragment and "top" in any case hold without an id. The query plays no part in finding the
  // file.
  EXPECT_EQ(host.verdicts, (Lines{
                               "* guide.html#intro -> site/guide.html",
                               "* guide.html#two%20words -> site/guide.html",
                               "* guide.html#Install -> site/guide.html",
                               "! guide.html#install -> site/guide.html (fragment)",
                               "* guide.html#dup -> site/guide.html",
                               "* guide.html#legacy -> site/guide.html",
                               "! guide.html#div-name -> site/guide.html (fragment)",
                               "* guide.html#%C4%8D%C3%A1st -> site/guide.html",
                               "! guide.html#částka -> site/guide.html (fragment)",
                               "* guide.html#100%25 -> site/guide.html",
                               "! guide.html#in-comment -> site/guide.html (fragment)",
                               "! guide.html#in-script -> site/guide.html (fragment)",
                               "* guide.html# -> site/guide.html",
                               "* guide.html#ToP -> site/guide.html",
                               "* guide.html?q=1#intro -> site/guide.html",
                           }));
  // The result line shows the link as written.
  EXPECT_EQ(host.lines[0], "! site/index.html (4): guide.html#install");
}

TEST_F(WebFragmentsTest, OnlyPagesThatOpenHaveTheirFragmentsChecked) {
  fs.AddFile("site/notes.txt", "id=x");
  fs.AddFile("site/data.json", "{}");
  fs.AddFile("site/dir/index.html", "<h2 id=here></h2>");
  fs.AddDirectory("site/empty");
  fs.AddFile("site/index.html",
             "<a href=notes.txt#x></a><a href=data.json#anything></a>"
             "<a href=gone.html#x></a><a href=empty/#x></a>"
             "<a href=dir/#here></a><a href=dir/#nowhere></a><a href=dir#here></a>");
  Run({"site/index.html"});
  // The file is tested before the fragment: a missing file or a directory without an index file is
  // reported as such, not as a bad fragment. In a file that is no page any fragment passes. A
  // directory link is judged by the anchors of its index file, with or without the final slash.
  EXPECT_EQ(host.verdicts, (Lines{
                               "* notes.txt#x -> site/notes.txt",
                               "* data.json#anything -> site/data.json",
                               "! gone.html#x -> site/gone.html (missing)",
                               "! empty/#x -> site/empty/ (directory without an index file)",
                               "* dir/#here -> site/dir/index.html",
                               "! dir/#nowhere -> site/dir/index.html (fragment)",
                               "* dir#here -> site/dir/index.html",
                           }));
}

TEST_F(WebFragmentsTest, LinksIntoTheDocumentItself) {
  // The id "later" comes after the links to it, so no fragment can be judged until the whole page
  // has been read. The verdicts must still come in the order of the links.
  fs.AddFile("site/page.html",
             "<a href=#top></a>\n<a href=#later></a>\n<a href=#missing></a>\n"
             "<a href=page.html#later></a>\n<a href=./page.html#missing></a>\n<a href=#></a>\n"
             "<h2 id=later></h2>");
  Run({"site/page.html"});
  // A bare fragment that holds gets '#' and no target. The same place reached through the file's
  // name counts as a link to a file, with '*' and a target.
  EXPECT_EQ(host.verdicts, (Lines{
                               "# #top",
                               "# #later",
                               "! #missing -> site/page.html (fragment)",
                               "* page.html#later -> site/page.html",
                               "! ./page.html#missing -> site/page.html (fragment)",
                               "# #",
                           }));
  // The links that name the page must use the anchors already gathered from it rather than open it
  // again.
  EXPECT_EQ(fs.CountOf(Call::kOpenForReading, "site/page.html"), 1u);
}

// Each page is read once in a run: a page that the run reads in its turn
// gives its anchors as it is read (or is read ahead of its turn, once); a
// page that the run does not read is read once for its anchors alone.
TEST_F(WebFragmentsTest, EachPageIsReadOnceWhetherFollowedOrNot) {
  // b.html and c.html link to each other, and c.html is reached from two pages, so a run that
  // forgot what it had read would open them again.
  fs.AddFile("site/index.html",
             "<a href=b.html#one></a><a href=b.html#two></a><a href=c.html#x></a>"
             "<img src=b.html#one><a href=b.html#gone></a>");
  fs.AddFile("site/b.html", "<p id=one><p id=two><a href=deep.html#d></a><a href=c.html#x></a>");
  fs.AddFile("site/c.html", "<p id=x><a href=b.html#two></a>");
  fs.AddFile("site/deep.html", "<p id=d><a href=deeper.html></a>");
  fs.AddFile("site/deeper.html", "");
  struct Case {
    bool follow;
    Depth depth;
    // The documents whose links are checked, in order. Following goes depth first: b.html's own
    // links, down to deeper.html, come before index.html's next link, c.html. At depth 1 the links
    // of b.html are checked but not followed, so deep.html is not started.
    Lines started;
  } cases[] = {
      {false, kNoDepthLimit, {"site/index.html"}},
      {true, 1, {"site/index.html", "site/b.html", "site/c.html"}},
      {true,
       kNoDepthLimit,
       {"site/index.html", "site/b.html", "site/deep.html", "site/deeper.html", "site/c.html"}},
  };
  for (const Case& c : cases) {
    // The file system outlives the round; without this the opens of earlier rounds would add up
    // and break the limit of one below.
    fs.calls.clear();
    options.followLinks = c.follow;
    options.depthLimit = c.depth;
    WebRunResult result = Run({"site/index.html"});
    EXPECT_EQ(host.started, c.started) << c.follow << " " << c.depth;
    // The one bad fragment must be found however b.html comes to be read: for its anchors alone or
    // as a document of the run.
    EXPECT_EQ(result.brokenFragments, 1) << c.follow << " " << c.depth;
    EXPECT_EQ(host.lines, Lines{"! site/index.html (1): b.html#gone"});
    for (const char* page : {"site/index.html", "site/b.html", "site/c.html", "site/deep.html"}) {
      // At most once, not exactly once: when links are not followed, no started page links to
      // deep.html, so it need not be opened.
      EXPECT_LE(fs.CountOf(Call::kOpenForReading, page), 1u) << page << " " << c.depth;
    }
  }
}

// The ids of a page in UTF-16 are read in its encoding, whether the page
// is read for its anchors alone, ahead of its turn or in it.
TEST_F(WebFragmentsTest, TheAnchorsOfAPageInUtf16) {
  // The pages are written here in UTF-8 and converted by the helper. The second argument differs
  // between the two, so both of its settings are tried.
  fs.AddFile("site/index.html",
             zarvinek::testing::Utf16Page("<a href=b.html#\xC4\x8D\xC3\xA1st></a>\n"
                                          "<a href=b.html#gone></a>\n<a href=#here></a>"
                                          "<a href=#nowhere></a><p id=here>",
                                          true));
  fs.AddFile("site/b.html", zarvinek::testing::Utf16Page("<h2 id=\"\xC4\x8D\xC3\xA1st\">", false));
  for (bool follow : {false, true}) {
    options.followLinks = follow;
    Run({"site/index.html"});
    // Links are reported in UTF-8 although the page is in UTF-16, and the id from the other file
    // must match after both have been converted.
    EXPECT_EQ(host.verdicts, (Lines{
                                 "* b.html#\xC4\x8D\xC3\xA1st -> site/b.html",
                                 "! b.html#gone -> site/b.html (fragment)",
                                 "# #here",
                                 "! #nowhere -> site/index.html (fragment)",
                             }))
        << follow;
  }
}

TEST_F(WebFragmentsTest, NoFragmentsChecksNoneAndReadsNoPageForThem) {
  fs.AddFile("site/index.html", "<a href=b.html#gone></a><a href=#gone></a>");
  fs.AddFile("site/b.html", "");
  options.checkFragments = false;
  WebRunResult result = Run({"site/index.html"});
  // The file is still looked for, and b.html exists, so its link holds in spite of the bad
  // fragment.
  EXPECT_EQ(host.verdicts, (Lines{"* b.html#gone -> site/b.html", "# #gone"}));
  // Unchecked fragments are not counted either.
  EXPECT_EQ(result.fragmentLinks, 0);
  EXPECT_EQ(fs.CountOf(Call::kOpenForReading, "site/b.html"), 0u);
}

TEST_F(WebFragmentsTest, ExcludedLinksAreNotCheckedNorFollowed) {
  std::string error;
  // A refused pattern ends the test here; the run would otherwise go on without it and fail
  // further down for a less obvious reason.
  ASSERT_TRUE(options.excludeLinks.Add(R"(^https://example\.org/)", error));
  // The page writes this link with &amp;, so the pattern matches only if the reference is decoded
  // before the exclusions are tried.
  ASSERT_TRUE(options.excludeLinks.Add(R"(\?a&b$)", error));
  ASSERT_TRUE(options.excludeLinks.Add("^drafts/", error));
  fs.AddFile("site/index.html",
             "<a href=https://example.org/x></a><a href=http://example.org/x></a>"
             "<a href='page.html?a&amp;b'></a><a href=drafts/a.html></a><a href=ok.html></a>");
  fs.AddFile("site/drafts/a.html", "<a href=never.html></a>");
  fs.AddFile("site/ok.html", "");
  options.followLinks = true;
  Run({"site/index.html"});
  // An excluded link is not resolved: page.html does not exist, yet it is not called missing. The
  // http link escapes the https pattern and is merely external, which still shows its target.
  EXPECT_EQ(host.verdicts, (Lines{
                               ": https://example.org/x (excluded)",
                               ": http://example.org/x -> http://example.org/x (external)",
                               ": page.html?a&b (excluded)",
                               ": drafts/a.html (excluded)",
                               "* ok.html -> site/ok.html",
                           }));
  // drafts/a.html exists and would be followed if its link were not excluded; ok.html shows that
  // following is on.
  EXPECT_EQ(host.started, (Lines{"site/index.html", "site/ok.html"}));
}

TEST_F(WebFragmentsTest, ExcludedDocumentsAreNotReadButLinksToThemAreTested) {
  std::string error;
  ASSERT_TRUE(options.excludePaths.Add("/api/", error));
  fs.AddFile("site/index.html", "<a href=api/x.html#gone></a><a href=api/missing.html></a>");
  fs.AddFile("site/api/x.html", "<a href=broken.html></a>");
  fs.AddFile("site/api/y.html", "<a href=broken.html></a>");
  options.followLinks = true;
  // Starting from the directory puts x.html within reach in two ways, by the listing and by a
  // link, and y.html by the listing alone. The exclusion has to stop both.
  Run({"site"});
  EXPECT_EQ(host.started, Lines{"site/index.html"});
  // The bad fragment passes because the excluded page is not read for its anchors, but a file that
  // is not there is still reported.
  EXPECT_EQ(host.verdicts, (Lines{
                               "* api/x.html#gone -> site/api/x.html",
                               "! api/missing.html -> site/api/missing.html (missing)",
                           }));
  // That the file exists has to be learned without opening it.
  EXPECT_EQ(fs.CountOf(Call::kOpenForReading, "site/api/x.html"), 0u);
}

}  // namespace
}  // namespace zarvinek::web

namespace zarvinek::web {
namespace {

// A site in Markdown beside HTML: headings are anchors, fragments are
// checked both ways, a Markdown page's link to a directory leads to its
// README.md, an HTML page's to its index file.
class MarkdownSiteTest : public WebFragmentsTest {
 protected:
  MarkdownSiteTest() {
    fs.AddFile("site/README.md",
               "# Zarvinek\n\n## Installation\n\n"
               "See [guide](docs/guide.md#usage) and [bad](docs/guide.md#nope).\n"
               "[dir](docs/) [self](#installation) [self bad](#instalation)\n"
               "[page](page.html#intro) [page bad](page.html#gone)\n"
               "[missing][m] <a href=\"docs/\">html in markdown</a>\n\n"
               "[m]: missing.md\n");
    // This directory holds both a README.md and an index.html, so where a link to docs/ leads
    // depends on the page it stands in.
    fs.AddFile("site/docs/README.md", "# Docs\n");
    fs.AddFile("site/docs/index.html", "<p>");
    // The title is underlined instead of marked with '#', so both forms of heading occur.
    fs.AddFile("site/docs/guide.md", "Guide\n=====\n\n## Usage\n[up](../README.md#installation)\n");
    fs.AddFile("site/page.html",
               "<h1 id=intro></h1>\n<a href=\"README.md#installation\">x</a>\n"
               "<a href=\"README.md#install\">y</a>\n<a href=\"docs/\">d</a>\n");
    // With sound links and links within the document printed too, each verdict here has its result
    // line, and lines[n] belongs to verdicts[n].
    options.showOk = true;
    options.showSameDocument = true;
  }
};

TEST_F(MarkdownSiteTest, MarkdownPagesAreReadWithTheirHeadingsAsAnchors) {
  Run({"site"});
  // The order is that of the paths by byte value: the capital R comes before the small d.
  EXPECT_EQ(host.started, (Lines{"site/README.md", "site/docs/README.md", "site/docs/guide.md",
                                 "site/docs/index.html", "site/page.html"}));
  // The kind of page decides, not the way the link is written: the HTML anchor inside README.md
  // leads to docs/README.md like the Markdown link, while the same href in page.html leads to
  // docs/index.html. A heading's anchor is in small letters, so "Installation" is reached by
  // #installation.
  EXPECT_EQ(
      host.verdicts,
      (Lines{
          "* docs/guide.md#usage -> site/docs/guide.md",
          "! docs/guide.md#nope -> site/docs/guide.md (fragment)", "* docs/ -> site/docs/README.md",
          "# #installation", "! #instalation -> site/README.md (fragment)",
          "* page.html#intro -> site/page.html", "! page.html#gone -> site/page.html (fragment)",
          "! missing.md -> site/missing.md (missing)", "* docs/ -> site/docs/README.md",
          "* ../README.md#installation -> site/README.md",
          "* README.md#installation -> site/README.md",
          "! README.md#install -> site/README.md (fragment)", "* docs/ -> site/docs/index.html"}));
  EXPECT_EQ(host.lines[1], "! site/README.md (5): docs/guide.md#nope");
  EXPECT_EQ(host.lines[7], "! site/README.md (8): missing.md");
}

TEST_F(MarkdownSiteTest, LinksToMarkdownPagesAreFollowed) {
  options.followLinks = true;
  Run({"site/README.md"});
  EXPECT_EQ(host.started, (Lines{"site/README.md", "site/docs/guide.md", "site/docs/README.md",
                                 "site/page.html", "site/docs/index.html"}));
  // A directory without README.md or index.md leads to its index file.
  fs.AddFile("plain/a.md", "[x](sub/)\n");
  fs.AddFile("plain/sub/index.md", "");
  // Present beside index.md to show that a Markdown page prefers the latter; other/ below has only
  // the HTML file to fall back on.
  fs.AddFile("plain/sub/index.html", "");
  fs.AddFile("plain/b.md", "[y](other/)\n");
  fs.AddFile("plain/other/index.html", "");
  // Options last beyond a run, so following has to be switched off again for this one.
  options.followLinks = false;
  Run({"plain/a.md", "plain/b.md"});
  EXPECT_EQ(host.verdicts,
            (Lines{"* sub/ -> plain/sub/index.md", "* other/ -> plain/other/index.html"}));
}

}  // namespace
}  // namespace zarvinek::web
