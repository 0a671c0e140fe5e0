/*
 * Runs the web link check on small sites kept in memory and compares its reports with exact
 * expectations. A test fills `fs`, sets `options` and calls Run, which hands both to RunWebCheck
 * with a host that copies what the callbacks bring. The assertions then read the host's lists, the
 * returned result and the number of calls the file system saw. File system, options and host live
 * as long as the test, so what one Run reports is added to what an earlier one left; a test that
 * compares the host's lists after a second Run assigns a fresh host first.
 */
#include "engine/web/web_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_file_system.h"
#include "tests/utf16_text.h"

namespace zarvinek::web {
namespace {

using Call = MemoryFileSystem::Call;

// Records what a run reports, with copies of its texts.
class FakeWebHost final : public WebRunHost {
 public:
  // The texts are owned strings, because the assertions read them after RunWebCheck has returned,
  // when the views passed to the callback may be gone.
  struct Verdict {
    char marker;
    std::string document;
    WebLine line;
    std::string link;
    std::string target;
    std::string reason;
    bool operator==(const Verdict&) const = default;
  };
  // The defaulted comparison lets the dump test match a whole vector with one EXPECT_EQ. That test
  // fills the fields by position, so their order here must stay the same as in its initializer
  // lists.
  struct Found {
    std::string document;
    WebLine line;
    std::string element, attribute, value;
    LinkKind kind;
    std::string decoded;
    bool operator==(const Found&) const = default;
  };

  // Takes the finished text of a verdict, such as "! site/a.html (1): gone.html": marker,
  // document, line, link.
  void AddResultLine(std::string_view line) override { lines.emplace_back(line); }
  void OnDocumentStarted(std::string_view path, const CheckTally&, Count) override {
    started.emplace_back(path);
  }
  // The marker is turned into its character and the reason into its word, so that expectations can
  // be written as the text a user reads.
  void OnVerdict(const LinkVerdict& v, const CheckTally&) override {
    verdicts.push_back({static_cast<char>(v.marker), std::string(v.document), v.line,
                        std::string(v.link), std::string(v.target),
                        std::string(ReasonWord(v.reason))});
  }
  void OnLinkFound(const FoundLink& link) override {
    found.push_back({std::string(link.document), link.line, std::string(link.element),
                     std::string(link.attribute), std::string(link.value), link.kind,
                     std::string(link.decoded)});
  }
  // The path and the message go to separate lists. `messages` is shared with OnMessage, so a test
  // that compares the whole list sees both kinds in the order they came.
  void OnDocumentNotOpened(std::string_view path, const MessageText& message) override {
    notOpened.emplace_back(path);
    messages.push_back(message.English());
  }
  void OnMessage(const MessageText& message) override { messages.push_back(message.English()); }

  std::vector<std::string> lines, started, notOpened, messages;
  std::vector<Verdict> verdicts;
  std::vector<Found> found;
};

class WebRunTest : public ::testing::Test {
 protected:
  // Replaces the list of files and leaves the other options as they are, so settings made for one
  // Run still hold in the next unless the test changes them.
  WebRunResult Run(std::vector<std::string> files) {
    options.files = std::move(files);
    return RunWebCheck(options, fs, host);
  }
  // The verdicts as "MARKER LINK -> TARGET (REASON)", for short tables.
  std::vector<std::string> Verdicts() const {
    std::vector<std::string> out;
    for (const auto& v : host.verdicts) {
      // An empty target or reason is left out together with its punctuation: a link within the
      // page reads "# #top", and one refused before it has a target reads "! a%2Fb.html (decoded
      // separator)".
      std::string text(1, v.marker);
      text += " " + v.link;
      if (!v.target.empty())
        text += " -> " + v.target;
      if (!v.reason.empty())
        text += " (" + v.reason + ")";
      out.push_back(text);
    }
    return out;
  }

  MemoryFileSystem fs;
  WebCheckOptions options;
  FakeWebHost host;
};

using Lines = std::vector<std::string>;

// Five links lead to two files. A repeated link must get a full line of its own, while the file
// system is asked once per file.
TEST_F(WebRunTest, EveryLinkGetsItsOwnVerdictAndEachTargetIsTestedOnce) {
  fs.AddFile("site/a.html",
             "<a href=gone.html>1</a>\n<a href='gone.html#x'>2</a>\n<img src=./gone.html>\n"
             "<a href=b.html>3</a><a href=b.html>4</a>");
  fs.AddFile("site/b.html", "");
  options.showOk = true;
  WebRunResult result = Run({"site/a.html"});
  EXPECT_EQ(host.lines, (Lines{"! site/a.html (1): gone.html", "! site/a.html (2): gone.html#x",
                               "! site/a.html (3): ./gone.html", "* site/a.html (4): b.html",
                               "* site/a.html (4): b.html"}));
  // The fragment of gone.html#x and the "./" of ./gone.html do not count as different files, so
  // three links share this one test.
  EXPECT_EQ(fs.CountOf(Call::kKindOf, "site/gone.html"), 1u);
  EXPECT_EQ(fs.CountOf(Call::kKindOf, "site/b.html"), 1u);
  EXPECT_EQ(result.tally.brokenCount, 3);
  EXPECT_EQ(result.tally.okCount, 2);
  // Three broken and two good make up the five links; a repeated one counts under its own verdict,
  // not as already checked.
  EXPECT_EQ(result.tally.alreadyCheckedCount, 0);
}

// The expected links are single letters in page order, and "no" marks an attribute that must not
// count. Joined, the links give the letters a to v just when each is found once and in order; a
// lost, doubled or wrong link shows in the string. The two <base> and <meta> cases at the edges:
// the base itself gives no verdict, and a content with a url counts only beside
// http-equiv=Refresh.
TEST_F(WebRunTest, TheLinksOfEachElement) {
  fs.AddFile("p.html",
             "<a href=a><area href=b><link href=c><base href=./><img src=d srcset='e 1x, f 2x'>\n"
             "<picture><source src=g srcset=h></picture><iframe src=i></iframe><frame src=j>\n"
             "<embed src=k><script src=l></script><audio src=m></audio><track src=n>\n"
             "<video src=o poster=p></video><object data=q></object><form action=r>\n"
             "<button formaction=s><input src=t formaction=u>\n"
             "<meta http-equiv=Refresh content='0; URL=v'><meta content='0; url=no'>\n"
             "<img lowsrc=no><a src=no><div href=no></div>");
  options.showOk = true;
  Run({"p.html"});
  std::string links;
  for (const auto& v : host.verdicts)
    links += v.link;
  EXPECT_EQ(links, "abcdefghijklmnopqrstuv");
  // Index 6 is the link g, which follows a to f of the first line and begins the second.
  EXPECT_EQ(host.verdicts[6].line, 2);  // the line on which the value begins
}

// SVG's links; an HTML <image>, which a browser reads as an <img>; the
// images of a <link>'s imagesrcset. A link that CDATA or a comment holds
// is none, and one in an SVG <style> is one.
TEST_F(WebRunTest, TheLinksOfSvgAndOfWhatABrowserRenames) {
  // The "no" values show what gives way: xlink:href beside href on one <use>, xlink:href on an <a>
  // outside SVG, links inside <math>, and src on an SVG <image>. The <img src=l> counts although
  // it stands inside <svg>, since HTML parsing leaves the SVG at an <img>; the <image href=no>
  // after it is therefore HTML again, where href is no image source.
  fs.AddFile("p.html",
             "<image src=a srcset='b 2x'><link rel=preload as=image imagesrcset='c 1x, d 2x'>\n"
             "<svg><a href=e><a xlink:href=f><image href=g></image><image xlink:href=h />"
             "<use href=i xlink:href=no /><feImage xlink:href=j />"
             "<![CDATA[<a href=no>]]><style><a href=k></style></svg>\n"
             "<a xlink:href=no><math><a href=no><image href=no></math>"
             "<svg><image src=no /><img src=l></svg><image href=no>");
  options.showOk = true;
  Run({"p.html"});
  std::string links;
  for (const auto& v : host.verdicts)
    links += v.link;
  EXPECT_EQ(links, "abcdefghijkl");
}

// A page in windows-1252 links to café.html as a browser does: é is one
// byte in the page, two (UTF-8) in the name of the file. Its ids, and the
// ids of a page in UTF-8, compare the same way.
TEST_F(WebRunTest, APageIsReadInTheEncodingThatItDeclares) {
  fs.AddFile("site/caf\xC3\xA9.html", "<h2 id=r\xC3\xA9sum\xC3\xA9></h2>");
  // Byte E9 is é in windows-1252, and byte 80 is the euro sign. The last link spells é as the two
  // bytes C3 A9, which the declared encoding reads as two characters, so it names another file
  // than the second byte sequence above it.
  fs.AddFile("site/index.html",
             "<meta charset=\"windows-1252\"><a href=\"caf\xE9.html\"></a>\n"
             "<a href=\"caf\xE9.html#r\xE9sum\xE9\"></a><a href=#\x80></a><p id=\x80>\n"
             "<a href=\"caf\xC3\xA9.html\"></a>");
  options.showOk = true;
  Run({"site/index.html"});
  // Links and targets come out in UTF-8: E9 becomes C3 A9, and 80 becomes E2 82 AC. The id of the
  // same page is converted the same way, so the fragment finds it.
  EXPECT_EQ(Verdicts(), (Lines{
                            "* caf\xC3\xA9.html -> site/caf\xC3\xA9.html",
                            "* caf\xC3\xA9.html#r\xC3\xA9sum\xC3\xA9 -> site/caf\xC3\xA9.html",
                            "# #\xE2\x82\xAC",
                            // UTF-8 read as windows-1252, as a browser reads it.
                            "! caf\xC3\x83\xC2\xA9.html -> site/caf\xC3\x83\xC2\xA9.html (missing)",
                        }));
  // The broken link is the fourth verdict and stands on the third line of the page, since the
  // second line holds two links.
  EXPECT_EQ(host.verdicts[3].line, 3);
}

TEST_F(WebRunTest, FollowsOnlyAAreaFrameAndIframeToPages) {
  fs.AddFile("start.html",
             "<a href=a.html></a><area href=area.htm><frame src=frame.xhtml><iframe src=f.HTML>"
             "<link href=link.html><img src=img.html><script src=script.html></script>"
             "<a href=notes.txt></a>");
  for (const char* page : {"a.html", "area.htm", "frame.xhtml", "f.HTML", "link.html", "img.html",
                           "script.html", "notes.txt"}) {
    // Each page links back to the start, which would send the run round in circles if known
    // documents were read again.
    fs.AddFile(page, "<a href=start.html>");
  }
  options.followLinks = true;
  WebRunResult result = Run({"start.html"});
  EXPECT_EQ(result.documents, (Lines{"start.html", "a.html", "area.htm", "frame.xhtml", "f.HTML"}));
  // Nothing is read twice: the links back to the start find it known.
  EXPECT_EQ(fs.CountOf(Call::kOpenForReading, "start.html"), 1u);
}

// The links of a.html put b.html and c.html ahead of z.html, and b.html puts d.html ahead of
// c.html. The second link to c.html, in d.html, does not make it read twice.
TEST_F(WebRunTest, PagesFoundAreReadRightAfterTheirDocumentDepthFirst) {
  fs.AddFile("a.html", "<a href=b.html><a href=c.html>");
  fs.AddFile("b.html", "<a href=d.html>");
  fs.AddFile("c.html", "");
  fs.AddFile("d.html", "<a href=c.html>");
  fs.AddFile("z.html", "");
  options.followLinks = true;
  WebRunResult result = Run({"a.html", "z.html"});
  EXPECT_EQ(result.documents, (Lines{"a.html", "b.html", "d.html", "c.html", "z.html"}));
}

// The start has depth 0 and b.html depth 1. At the limit a document's links are still checked, but
// the pages they lead to are not read, so missing.html never turns up.
TEST_F(WebRunTest, DepthLimit) {
  fs.AddFile("a.html", "<a href=b.html>");
  fs.AddFile("b.html", "<a href=c.html>");
  fs.AddFile("c.html", "<a href=missing.html>");
  options.followLinks = true;
  options.depthLimit = 1;
  options.showDepth = true;
  options.showOk = true;
  WebRunResult result = Run({"a.html"});
  EXPECT_EQ(result.documents, (Lines{"a.html", "b.html"}));
  // With showDepth the depth of the document that holds the link stands before the marker: the
  // link in b.html reads "1*" although c.html would be at depth 2.
  EXPECT_EQ(host.lines, (Lines{"0* a.html (1): b.html", "1* b.html (1): c.html"}));
  // Limit 0 reads the named files and follows nothing. The host still holds the lines of the first
  // run, so just the returned documents are compared.
  options.depthLimit = 0;
  EXPECT_EQ(Run({"a.html"}).documents, (Lines{"a.html"}));
}

// One file is reached as site/page.html, alias/page.html and ./site//page.html, and the start is
// named twice. A check that compared path texts alone would read both documents more than once.
TEST_F(WebRunTest, ADocumentIsReadOnceWhateverPathLeadsToIt) {
  fs.AddFile("site/page.html", "<a href=../alias/page.html>");
  fs.AddSymbolicLink("alias", "site");
  fs.AddFile("start.html",
             "<a href=site/page.html>1</a><a href=alias/page.html>2</a>"
             "<a href=./site//page.html>3</a>");
  options.followLinks = true;
  options.showOk = true;
  WebRunResult result = Run({"start.html", "./start.html"});
  // Named as first reached; every link still has its verdict.
  EXPECT_EQ(result.documents, (Lines{"start.html", "site/page.html"}));
  // Three links in start.html and one in site/page.html.
  EXPECT_EQ(host.verdicts.size(), 4u);
  // The target keeps the doubled slash of the link; just the leading "./" is dropped.
  EXPECT_EQ(host.verdicts[2].target, "site//page.html");
}

// Page extensions are matched without regard to case, and the style sheet is passed over. A
// symbolic link to a file counts as a page, but one to a directory is not entered, which keeps
// public/loop from running forever.
TEST_F(WebRunTest, ADirectoryStandsForEveryPageBelowIt) {
  fs.AddFile("public/index.html", "");
  fs.AddFile("public/b.htm", "");
  fs.AddFile("public/a-b/x.xhtml", "");
  fs.AddFile("public/a/y.html", "");
  fs.AddFile("public/a/style.css", "");
  fs.AddFile("public/Upper.HTML", "");
  fs.AddFile("elsewhere/page.html", "");
  fs.AddSymbolicLink("public/loop", ".");
  fs.AddSymbolicLink("public/other", "../elsewhere");
  fs.AddSymbolicLink("public/linked.html", "../elsewhere/page.html");
  fs.AddSpecialFile("public/fifo.html");
  fs.AddDirectory("public/empty");
  WebRunResult result = Run({"public"});
  // The order is that of the bytes of the whole path: "U" (55 hex) comes before "a" (61), and
  // "a-b/" before "a/" because "-" (2D) is less than "/" (2F).
  EXPECT_EQ(result.documents, (Lines{"public/Upper.HTML", "public/a-b/x.xhtml", "public/a/y.html",
                                     "public/b.htm", "public/index.html", "public/linked.html"}));
  // The FIFO has a page's name, but as it was found by listing a directory and not named by the
  // user, it is left out without a report.
  EXPECT_TRUE(host.notOpened.empty());

  // The slash after the first directory is not doubled in the names below it. Below "." lie seven
  // names of pages, but public/linked.html and elsewhere/page.html are one file, and a/y.html is
  // already listed, which leaves six documents in all.
  WebRunResult dot = Run({"public/a/", "."});
  EXPECT_EQ(dot.documents.front(), "public/a/y.html");
  EXPECT_EQ(dot.documents.size(), 6u) << "the pages below '.' that are no new files";
}

// The same page is checked with three sources for the root: a directory among the files, none, and
// an explicit option. In /../x.html the ".." cannot climb above the root, so the link still leads
// to public/x.html.
TEST_F(WebRunTest, LinksFromTheRoot) {
  fs.AddFile("public/docs/a.html", "<img src=/img/logo.png><a href=/docs/><a href=/../x.html>");
  fs.AddFile("public/img/logo.png", "");
  fs.AddFile("public/docs/index.html", "");
  fs.AddFile("public/x.html", "");
  options.showOk = true;
  options.showUnchecked = true;

  // The first FILE that is a directory is the root.
  Run({"public"});
  EXPECT_EQ(Verdicts(), (Lines{
                            "* /img/logo.png -> public/img/logo.png",
                            "* /docs/ -> public/docs/index.html", "* /../x.html -> public/x.html",
                            // the index page's own links: none
                        }));
  host = {};

  // Without one, the links are not checked, and a message says how many.
  WebRunResult result = Run({"public/docs/a.html"});
  // The three links are counted for the message and still reach the host, with the marker ':' and
  // a reason, instead of passing for broken.
  EXPECT_EQ(result.rootRelativeLinks, 3);
  EXPECT_EQ(host.verdicts[0].marker, ':');
  EXPECT_EQ(host.verdicts[0].reason, ReasonWord(Reason::kRootUnknown));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("3 links begin with '/'"), std::string::npos);
  EXPECT_NE(host.messages[0].find("--root-dir"), std::string::npos);
  host = {};

  // The slash at the end must not show up twice in the targets.
  options.rootDirectory = "public/";
  Run({"public/docs/a.html"});
  EXPECT_EQ(host.verdicts[0].target, "public/img/logo.png");
  EXPECT_TRUE(host.messages.empty());
}

// both/ holds two candidates, so the order of the index names decides; htm has no slash after it
// and still leads to its index file. A slash after the name of a plain file makes the link point
// to nothing.
TEST_F(WebRunTest, DirectoriesLeadToTheirIndexFile) {
  fs.AddFile("a.html", "<a href=both/><a href=htm><a href=none/><a href=.><a href=file.html/>");
  fs.AddFile("both/index.html", "");
  fs.AddFile("both/index.htm", "");
  fs.AddFile("htm/index.htm", "");
  fs.AddDirectory("none");
  fs.AddFile("file.html", "");
  fs.AddFile("index.html", "");
  options.showOk = true;
  Run({"a.html"});
  EXPECT_EQ(Verdicts(), (Lines{"* both/ -> both/index.html", "* htm -> htm/index.htm",
                               "! none/ -> none/ (directory without an index file)",
                               "* . -> index.html", "! file.html/ -> file.html/ (missing)"}));
  host = {};
  // The list replaces the default names. default.htm exists nowhere here, so both/ goes on to
  // index.htm, and "." fails because its directory holds index.html alone.
  options.indexFiles = {"default.htm", "index.htm"};
  Run({"a.html"});
  EXPECT_EQ(host.verdicts[0].target, "both/index.htm");
  EXPECT_EQ(host.verdicts[3].reason, ReasonWord(Reason::kNoIndexFile));
}

// Both links climb from sub to the working directory, whose path would be empty; it is written as
// "./" so that the report still names something.
TEST_F(WebRunTest, TheWorkingDirectoryWithoutAnIndexFileIsNamedToo) {
  fs.AddFile("sub/a.html", "<a href=..><a href=.././/>");
  Run({"sub/a.html"});
  EXPECT_EQ(Verdicts(), (Lines{"! .. -> ./ (directory without an index file)",
                               "! ../.// -> ./ (directory without an index file)"}));
}

TEST_F(WebRunTest, AFallbackExtensionServesAPathThatNamesNothing) {
  fs.AddFile("a.html",
             "<a href=about><a href=/docs/guide#x><a href=gone><a href=dir/><a href=dir>");
  fs.AddFile("about.htm", "");
  fs.AddFile("about.html", "<a href=a>");
  fs.AddFile("docs/guide.html", "<p id=x>");
  fs.AddFile("dir.html", "");
  fs.AddFile("dir/index.html", "");
  options.showOk = true;
  options.followLinks = true;
  options.rootDirectory = ".";
  options.fallbackExtensions = {"html", "htm"};
  Run({"a.html"});
  EXPECT_EQ(Verdicts(),
            (Lines{"* about -> about.html", "* /docs/guide#x -> docs/guide.html",
                   "! gone -> gone (missing)",
                   // A directory keeps its index file.
                   "* dir/ -> dir/index.html", "* dir -> dir/index.html", "* a -> a.html"}));
  // The files served by the fallback are followed like others; the link back to a.html in
  // about.html gets its verdict but starts no second reading.
  EXPECT_EQ(host.started, (Lines{"a.html", "about.html", "docs/guide.html", "dir/index.html"}));
}

// The attribute covers its own element and no more, so the image right after it is checked. Spaces
// inside the two comments do not matter, but a comment with further text does not start an ignored
// stretch.
TEST_F(WebRunTest, LinksThatThePageAsksToBeLeftAloneAreNotChecked) {
  fs.AddFile("a.html",
             "<a href=1.html data-zarvinek-ignore><img src=2.png>\n"
             "<!-- zarvinek-ignore-start --><a href=https://example.org/><img srcset='3.png 1x'>\n"
             "<!--zarvinek-ignore-end--><a href=4.html>\n"
             "<!-- zarvinek-ignore-start: not quite --><a href=5.html>");
  fs.AddFile("1.html", "<a href=nowhere.html>");
  options.followLinks = true;
  options.showUnchecked = true;
  Run({"a.html"});
  EXPECT_EQ(Verdicts(),
            (Lines{": 1.html (ignored by the page)", "! 2.png -> 2.png (missing)",
                   ": https://example.org/ (ignored by the page)", ": 3.png (ignored by the page)",
                   "! 4.html -> 4.html (missing)", "! 5.html -> 5.html (missing)"}));
  // 1.html exists and following is on, yet a link that is ignored does not lead to its page, so
  // nowhere.html is not reported.
  EXPECT_EQ(host.started, (Lines{"a.html"}));
}

// The site URL stands for the root directory, so links below it become paths under public. A
// scheme in capitals and the default port still match; another path or the scheme http does not,
// and such a link stays external.
TEST_F(WebRunTest, TheSiteUrlAndRemapsLeadLinksToLocalFiles) {
  fs.AddFile("public/index.html",
             "<link rel=canonical href=https://docs.example.org/guide/>"
             "<meta property=og:url content=https://docs.example.org/guide/>\n"
             "<a href='HTTPS://docs.example.org:443/guide/a.html#top'>\n"
             "<a href=https://docs.example.org/other/><a href=http://docs.example.org/guide/>\n"
             "<a href=https://docs.example.org/guide/gone.html>\n"
             "<a href=https://old.example.org/x.html><a href=img/old.png>");
  fs.AddFile("public/a.html", "<p id=top><a href=https://docs.example.org/guide/>");
  fs.AddFile("public/x.html", "");
  fs.AddFile("public/img/new.png", "");
  options.showOk = true;
  options.showUnchecked = true;
  options.followLinks = true;
  options.rootDirectory = "public";
  options.siteUrl = "https://docs.example.org/guide";
  std::string refused;
  // A rule is one string: the pattern, a space, the replacement. The first rule leads from the old
  // site to the site URL, which is then mapped in turn, so x.html ends as public/x.html.
  ASSERT_TRUE(
      options.remaps.Add("^https://old\\.example\\.org/ https://docs.example.org/guide/", refused));
  ASSERT_TRUE(options.remaps.Add("old\\.png$ new.png", refused));
  Run({"public/index.html"});
  // The first column keeps each link as the page has it, even after a remap. The last entry
  // belongs to a.html, which was read because the mapped link to it was followed.
  EXPECT_EQ(
      Verdicts(),
      (Lines{"* https://docs.example.org/guide/ -> public/index.html",
             "* https://docs.example.org/guide/ -> public/index.html",
             "* HTTPS://docs.example.org:443/guide/a.html#top -> public/a.html",
             ": https://docs.example.org/other/ -> https://docs.example.org/other/ (external)",
             ": http://docs.example.org/guide/ -> http://docs.example.org/guide/ (external)",
             "! https://docs.example.org/guide/gone.html -> public/gone.html (missing)",
             "* https://old.example.org/x.html -> public/x.html",
             "* img/old.png -> public/img/new.png",
             "* https://docs.example.org/guide/ -> public/index.html"}));
}

// The link with %2F is refused before it becomes a path, so it has no target; the others name the
// file that was looked for.
TEST_F(WebRunTest, ReasonsOfBrokenLinks) {
  fs.AddFile("a.html", "<a href=gone.html><a href=fifo><a href=a%2Fb.html><a href=Case.html>");
  fs.AddSpecialFile("fifo");
  fs.AddFile("case.html", "");
  Run({"a.html"});
  EXPECT_EQ(Verdicts(),
            (Lines{"! gone.html -> gone.html (missing)", "! fifo -> fifo (not a regular file)",
                   "! a%2Fb.html (decoded separator)",
                   // Names are compared exactly; the hint is the report's.
                   "! Case.html -> Case.html (missing)"}));
}

// The first image stands before the <base> and is still resolved against img/. The second <base>
// has no effect, and a bare fragment stays a link within the page although the base points
// elsewhere.
TEST_F(WebRunTest, TheFirstBaseHrefIsTheBaseOfEveryLink) {
  fs.AddFile("site/a.html",
             "<img src=logo.png><base href=img/><base href=other/><img src=logo.png>"
             "<a href=#top><a href=https://x.org/>");
  fs.AddFile("site/img/logo.png", "");
  options.showOk = true;
  options.showSameDocument = true;
  options.showUnchecked = true;
  Run({"site/a.html"});
  EXPECT_EQ(Verdicts(), (Lines{"* logo.png -> site/img/logo.png", "* logo.png -> site/img/logo.png",
                               "# #top", ": https://x.org/ -> https://x.org/ (external)"}));
}

TEST_F(WebRunTest, ABaseOfAnotherSiteMakesRelativeLinksExternal) {
  fs.AddFile("a.html", "<base href='https://example.org/docs/'><a href=../x.html#f>");
  options.showUnchecked = true;
  Run({"a.html"});
  // Against a base in /docs/ the "../" leads to the top of that site, and the fragment is not part
  // of the target.
  EXPECT_EQ(Verdicts(), (Lines{": ../x.html#f -> https://example.org/x.html (external)"}));
}

TEST_F(WebRunTest, ADocumentThatCannotBeReadIsReportedAndTheRunGoesOn) {
  fs.AddFile("b.html", "<a href=gone>");
  fs.AddDirectory("dir.html");
  WebRunResult result = Run({"missing.html", "b.html"});
  EXPECT_EQ(result.documentsNotOpened, 1);
  EXPECT_EQ(host.notOpened, (Lines{"missing.html"}));
  EXPECT_EQ(host.messages, (Lines{"cannot read 'missing.html': it does not exist"}));
  // The document that could not be read counts as processed too; the broken link is the one in
  // b.html.
  EXPECT_EQ(result.tally.documentsProcessed, 2);
  EXPECT_EQ(result.tally.brokenCount, 1);
}

// A file that the kernel makes up as it is read (/proc/kmsg drains the
// kernel log) is never read as a page, but a link to it keeps the verdict
// of its open test, as in the window; the message says why it was not read.
TEST_F(WebRunTest, APageOnAPseudoFileSystemIsNotReadAndTheMessageSaysWhy) {
  fs.AddPseudoFile("/proc/kmsg", "<a href=drained.html>");
  fs.AddSymbolicLink("site/log.html", "/proc/kmsg");
  fs.AddFile("site/index.html", "<a href=log.html>");
  options.followLinks = true;
  options.showOk = true;
  const std::string why =
      "': it lies on a file system that the kernel makes up as it is read (such as /proc or "
      "/sys), so it is not read as a page";
  // The file is reached in two ways: named directly, and through a symbolic link that a page links
  // to. The report gives the path as it was reached, not the file behind the link.
  struct Case {
    const char* start;
    const char* notOpened;
  } cases[] = {
      {"/proc/kmsg", "/proc/kmsg"},
      {"site/index.html", "site/log.html"},
  };
  for (const Case& c : cases) {
    host = FakeWebHost();
    WebRunResult result = Run({c.start});
    EXPECT_EQ(result.documentsNotOpened, 1) << c.start;
    EXPECT_EQ(host.notOpened, (Lines{c.notOpened}));
    EXPECT_EQ(host.messages, (Lines{"cannot read '" + std::string(c.notOpened) + why}));
  }
  // The host was renewed for each case, so these are the lines of the last one: the link itself is
  // good.
  EXPECT_EQ(host.lines, (Lines{"* site/index.html (1): log.html"}));
  EXPECT_EQ(fs.CountOf(Call::kOpenForReading, "drained.html"), 0u);
}

// The hook removes b.html right after the test that it can be opened. The verdict is already given
// by then, and the later attempt to read the page must fail on its own.
TEST_F(WebRunTest, APageThatVanishesAfterItsTestIsReported) {
  fs.AddFile("a.html", "<a href=b.html>");
  fs.AddFile("b.html", "");
  fs.afterCall = [this](Call call, std::string_view path) {
    if (call == Call::kCanOpenForReading && path == "b.html")
      fs.Remove("b.html");
  };
  options.followLinks = true;
  options.showOk = true;
  WebRunResult result = Run({"a.html"});
  EXPECT_EQ(host.lines.front(), "* a.html (1): b.html");
  EXPECT_EQ(host.notOpened, (Lines{"b.html"}));
  EXPECT_EQ(result.documentsNotOpened, 1);
}

// A dump lists the links as they stand beside the path they lead to: "b%20c.html#x" becomes
// "site/b c.html", with the escape decoded, the fragment dropped and the page's directory in
// front. Links to pages are still followed, so the second document's link is listed too.
TEST_F(WebRunTest, DumpListsEveryLinkAndChecksNothing) {
  fs.AddFile("site/a.html",
             "<a href='b%20c.html#x'>\n<img srcset='i.png 1x,j.png 2x'>\n"
             "<a href=mailto:me@example.org>");
  fs.AddFile("site/b c.html", "<a href=a.html>");
  options.dump = true;
  options.followLinks = true;
  options.listProcessedFiles = true;
  WebRunResult result = Run({"site/a.html"});
  EXPECT_EQ(host.found,
            (std::vector<FakeWebHost::Found>{
                {"site/a.html", 1, "a", "href", "b%20c.html#x", LinkKind::kLocal, "site/b c.html"},
                {"site/a.html", 2, "img", "srcset", "i.png", LinkKind::kLocal, "site/i.png"},
                {"site/a.html", 2, "img", "srcset", "j.png", LinkKind::kLocal, "site/j.png"},
                {"site/a.html", 3, "a", "href", "mailto:me@example.org", LinkKind::kExternal,
                 "mailto:me@example.org"},
                {"site/b c.html", 1, "a", "href", "a.html", LinkKind::kLocal, "site/a.html"},
            }));
  EXPECT_TRUE(host.verdicts.empty());
  // Not even the names of the documents are listed, although listProcessedFiles is set.
  EXPECT_TRUE(host.lines.empty());
  EXPECT_EQ(result.tally.LinksFound(), 0);
  EXPECT_EQ(fs.CountOf(Call::kKindOf, "site/i.png"), 0u);

  // A link left unchecked leads nowhere: its page is not read.
  host = {};
  std::string refused;
  ASSERT_TRUE(options.excludeLinks.Add("b%20c", refused));
  Run({"site/a.html"});
  // The pattern matches the link before it is decoded. The excluded link is still among the four
  // of site/a.html; the one missing is that of the page no longer read.
  EXPECT_EQ(host.found.size(), 4u);
  EXPECT_EQ(host.started, (Lines{"site/a.html"}));
}

TEST_F(WebRunTest, LinesOfTheTokenizer) {
  fs.AddFile("a.html",
             "<!-- <a href=no> -->\r\n<a\r\nhref=\r\n'x.html'>\r<script>'<a href=no>'"
             "</script><a href=&quot;q&amp;.html>");
  Run({"a.html"});
  EXPECT_EQ(host.lines, (Lines{"! a.html (4): x.html", "! a.html (5): \"q&.html"}));
}

// A browser reads a page by its byte order mark: UTF-16 in either byte
// order becomes the UTF-8 of the links, lines counted in the decoded text.
TEST_F(WebRunTest, APageInUtf16IsReadInTheEncodingOfItsByteOrderMark) {
  fs.AddFile("\xC4\x8Dl\xC3\xA1nek.html", "");
  const std::string page =
      "<!-- <a href=no> -->\r\n<a href=\"\xC4\x8Dl\xC3\xA1nek.html\">\xF0\x9F\x98\x80</a>\n"
      "<img\r\nsrc=gone.png>";
  for (bool littleEndian : {true, false}) {
    SCOPED_TRACE(littleEndian ? "UTF-16LE" : "UTF-16BE");
    // Replaces the page of the pass before; the host is renewed as well, so that each byte order
    // is judged on its own lines.
    fs.AddFile("a.html", zarvinek::testing::Utf16Page(page, littleEndian));
    options.showOk = true;
    host = FakeWebHost();
    Run({"a.html"});
    EXPECT_EQ(host.lines,
              (Lines{"* a.html (2): \xC4\x8Dl\xC3\xA1nek.html", "! a.html (4): gone.png"}));
  }
}

// Both pages begin with the mark, the named one and the one found by following, so that both ways
// of reaching a page are covered.
TEST_F(WebRunTest, AUtf8ByteOrderMarkIsNoPartOfThePage) {
  fs.AddFile("a.html", "\xEF\xBB\xBF<a href=gone.html>\n<a href=b.html>");
  fs.AddFile("b.html", "\xEF\xBB\xBF<a href=gone.html>");
  options.followLinks = true;
  Run({"a.html"});
  EXPECT_EQ(host.lines, (Lines{"! a.html (1): gone.html", "! b.html (1): gone.html"}));
}

// The bytes of a page that only looks like UTF-16 in places are read as
// they stand.
TEST_F(WebRunTest, APageWithoutAByteOrderMarkIsReadAsItsBytesStand) {
  // The length is given because the text holds zero bytes, at which a plain literal would end. It
  // is 1 + 15 + 1 + 6 + 2 + 15 = 40. FE alone at the start is no byte order mark, and FF FE in the
  // middle is not one either.
  fs.AddFile("a.html",
             std::string_view("\xFE<a href=x.html>\n<\0a\0>\0\xFF\xFE<a href=y.html>", 40));
  Run({"a.html"});
  EXPECT_EQ(host.lines, (Lines{"! a.html (1): x.html", "! a.html (2): y.html"}));
}

// '@' would mark the count of links already checked. A web run gives repeated links full verdicts,
// so its statistics leave that line out.
TEST(WebStatisticsTest, WithoutTheCountOfAlreadyChecked) {
  CheckTally tally;
  tally.documentsProcessed = 3;
  tally.okCount = 5;
  std::string text = WebStatisticsText(tally);
  EXPECT_EQ(text.find('@'), std::string::npos);
  EXPECT_NE(text.find("(*): 5"), std::string::npos);
}

}  // namespace
}  // namespace zarvinek::web
