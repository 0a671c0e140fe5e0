/*
 * Runs tables of links through LinkBase::OfDocument and Resolve and compares what comes out: a
 * kind, a text that is a path or URL without its fragment, and the fragment apart. A SiteRoot goes
 * into both calls, because it decides where a link that begins with '/' starts and where '..' must
 * stop. Some tests prepare that root first, by SetOtherSpelling, SetWorkingDirectory or
 * FindByIdentity, and others move the start of the links by WithBaseHref. Only the identity test
 * hands over a file system, one in memory; the other cases consist of strings and roots.
 */
#include "engine/web/link_target.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/memory_file_system.h"

namespace zarvinek::web {
namespace {

using enum LinkKind;

// A row that leaves `fragment` out demands a target without one; it does not leave the fragment
// unchecked.
struct Case {
  const char* document;
  const char* link;
  LinkKind kind;
  const char* text;
  const char* fragment = nullptr;  // null: no '#'
};

// One target serves every case, as it serves every link of a run, so that
// nothing an earlier case left in it may show through.
void ExpectAll(const SiteRoot& root, std::initializer_list<Case> cases) {
  LinkTarget target;
  target.text = "left over";
  target.fragment = "left over";
  for (const Case& c : cases) {
    // The base is made anew for each row, so `target` alone carries anything over from the row
    // before.
    LinkBase::OfDocument(c.document, root).Resolve(c.link, root, target);
    SCOPED_TRACE(std::string("document ") + c.document + ", link \"" + c.link + "\"");
    EXPECT_EQ(target.kind, c.kind);
    EXPECT_EQ(target.text, c.text);
    EXPECT_EQ(target.hasFragment, c.fragment != nullptr);
    // Without a '#' the old fragment text may remain in the target, so a caller has to ask
    // hasFragment before it reads `fragment`.
    if (c.fragment != nullptr) {
      EXPECT_EQ(target.fragment, c.fragment);
    }
  }
}

// Control bytes and spaces go at both ends, but \x7f is not one of them, and it shields the space
// before it: the second row keeps "b.html \x7f". Inside the link only tabs and line breaks go, so
// "img/\n  logo.png" keeps its two spaces and names a file that begins with them.
TEST(LinkTargetTest, TrimsAndRemovesTabsAndLineBreaks) {
  ExpectAll(SiteRoot(), {
                            {"site/a.html", "  b.html\n", kLocal, "site/b.html"},
                            {"site/a.html", "\x01\x1f b.html \x7f", kLocal, "site/b.html \x7f"},
                            {"site/a.html", "img/\n  logo.png", kLocal, "site/img/  logo.png"},
                            {"site/a.html", "im\tg/lo\r\ngo.png", kLocal, "site/img/logo.png"},
                            {"site/a.html", " \t\n ", kSameDocument, ""},
                        });
}

// A scheme begins with a letter, and letters, digits, '+', '-' and '.' may follow up to the colon.
// So "c:\web\x.htm" has the scheme "c" and keeps its backslashes, while "\\server\share" has none
// and becomes the network path //server/share. An external text keeps its query and its case; only
// the fragment is split off.
TEST(LinkTargetTest, SchemesAndNetworkPathsAreExternal) {
  ExpectAll(
      SiteRoot(),
      {
          {"a.html", "https://example.org/x?q=1#top", kExternal, "https://example.org/x?q=1",
           "top"},
          {"a.html", "MAILTO:jana@example.org", kExternal, "MAILTO:jana@example.org"},
          {"a.html", "javascript:void(0)", kExternal, "javascript:void(0)"},
          {"a.html", "c:\\web\\x.htm", kExternal, "c:\\web\\x.htm"},
          {"a.html", "x+y-z.w:1", kExternal, "x+y-z.w:1"},
          {"a.html", "//cdn.example.org/lib.js#v", kExternal, "//cdn.example.org/lib.js", "v"},
          {"a.html", "\\\\server\\share", kExternal, "//server/share"},
          // No scheme by its bytes: a name with a colon in it.
          {"a.html", "1x:y.html", kLocal, "1x:y.html"},
          {"a.html", "a b:c", kLocal, "a b:c"},
          {"a.html", ":x", kLocal, ":x"},
      });
}

// The first '#' is looked for before the '?', which is why "#sec-2?x" is all fragment and has no
// query. A '?' before any '#' makes the link a local file, the document's own path with the query
// dropped.
TEST(LinkTargetTest, EmptyOrFragmentAloneIsTheDocumentItself) {
  ExpectAll(SiteRoot(), {
                            {"site/a.html", "", kSameDocument, ""},
                            {"site/a.html", "#", kSameDocument, "", ""},
                            {"site/a.html", "#sec-2?x", kSameDocument, "", "sec-2?x"},
                            // Another query of the same file: a file to test.
                            {"site/a.html", "?page=2#x", kLocal, "site/a.html", "x"},
                            {"site/a.html", "?", kLocal, "site/a.html"},
                        });
}

// Links start in b/c/, the document's path without its last name. "../../g" removes c and b and
// gives g, and a final "." or ".." leaves a path that ends in '/', as ".." gives b/. An empty name
// between two slashes is kept: in "g//h/../i" the '..' removes h alone, and b/c/g//i remains.
TEST(LinkTargetTest, ResolvesAsRfc3986Section5) {
  // RFC 3986 5.4's examples, with the base http://a/b/c/d;p?q standing as
  // the file b/c/d;p (so "g:h" is external and "//g" another host).
  ExpectAll(SiteRoot(), {
                            {"b/c/d;p", "g", kLocal, "b/c/g"},
                            {"b/c/d;p", "./g", kLocal, "b/c/g"},
                            {"b/c/d;p", "g/", kLocal, "b/c/g/"},
                            {"b/c/d;p", "?y", kLocal, "b/c/d;p"},
                            {"b/c/d;p", "g?y", kLocal, "b/c/g"},
                            {"b/c/d;p", "#s", kSameDocument, "", "s"},
                            {"b/c/d;p", "g#s", kLocal, "b/c/g", "s"},
                            {"b/c/d;p", "g?y#s", kLocal, "b/c/g", "s"},
                            {"b/c/d;p", ";x", kLocal, "b/c/;x"},
                            {"b/c/d;p", "g;x", kLocal, "b/c/g;x"},
                            {"b/c/d;p", ".", kLocal, "b/c/"},
                            {"b/c/d;p", "./", kLocal, "b/c/"},
                            {"b/c/d;p", "..", kLocal, "b/"},
                            {"b/c/d;p", "../", kLocal, "b/"},
                            {"b/c/d;p", "../g", kLocal, "b/g"},
                            {"b/c/d;p", "../..", kLocal, ""},
                            {"b/c/d;p", "../../", kLocal, ""},
                            {"b/c/d;p", "../../g", kLocal, "g"},
                            {"b/c/d;p", "g.", kLocal, "b/c/g."},
                            {"b/c/d;p", ".g", kLocal, "b/c/.g"},
                            {"b/c/d;p", "g..", kLocal, "b/c/g.."},
                            {"b/c/d;p", "..g", kLocal, "b/c/..g"},
                            {"b/c/d;p", "./../g", kLocal, "b/g"},
                            {"b/c/d;p", "./g/.", kLocal, "b/c/g/"},
                            {"b/c/d;p", "g/./h", kLocal, "b/c/g/h"},
                            {"b/c/d;p", "g/../h", kLocal, "b/c/h"},
                            {"b/c/d;p", "g;x=1/./y", kLocal, "b/c/g;x=1/y"},
                            {"b/c/d;p", "g;x=1/../y", kLocal, "b/c/y"},
                            {"b/c/d;p", "g//h/../i", kLocal, "b/c/g//i"},
                        });
}

// From /srv/www/ the first two '..' of "../../../../x" remove www and srv, and the other two have
// no effect at "/". A relative path keeps the surplus instead: from ../site/ three '..' remove
// site and add two to the one already there, which gives ../../../x. The doubled slash in
// "./site//a.html" counts as no name, or "../x" would give site/x.
TEST(LinkTargetTest, DotDotNeverClimbsAboveTheRoot) {
  ExpectAll(SiteRoot(), {
                            {"/srv/www/a.html", "../../../../x", kLocal, "/x"},
                            {"/a.html", "..", kLocal, "/"},
                            {"/srv/www/a.html", "file:///../../etc/x", kLocal, "/etc/x"},
                            // Outside any root, a relative path climbs as far
                            // as the file system lets it.
                            {"site/a.html", "../../x", kLocal, "../x"},
                            {"../site/a.html", "../../../x", kLocal, "../../../x"},
                            {"./site//a.html", "../x", kLocal, "x"},
                        });
  // With a root, '..' stops there for the documents below it: from public/docs/ the first '..'
  // removes docs and the next two have no effect. The leading "./" of a document's path must not
  // hide that it is below the root.
  SiteRoot root("public");
  ExpectAll(root, {
                      {"public/docs/a.html", "../../../x", kLocal, "public/x"},
                      {"public/docs/a.html", "/../x", kLocal, "public/x"},
                      {"./public/docs/a.html", "../../x", kLocal, "public/x"},
                      // Outside the root, the root does not hold '..' back.
                      {"other/a.html", "../../x", kLocal, "../x"},
                  });
}

// A document may be spelt relative while the root is absolute, or the reverse, and must still be
// found below it. The result keeps the document's spelling: from /work/site/public/docs/ the link
// "../../../x" gives /work/site/public/x, even with the root "public".
TEST(LinkTargetTest, RootSpelledTheOtherWayHoldsDotDotBackToo) {
  SiteRoot relative("public");
  relative.SetOtherSpelling("/work/site/public");
  SiteRoot absolute("/work/site/public");
  absolute.SetOtherSpelling("public");
  SiteRoot workingDirectory("/work/site/public");
  workingDirectory.SetOtherSpelling("");
  // The list holds copies of the two roots, so a copied SiteRoot has to keep its other spelling
  // for these rows to pass.
  for (const SiteRoot& root : {relative, absolute}) {
    ExpectAll(root,
              {
                  {"public/docs/a.html", "../../../x", kLocal, "public/x"},
                  {"/work/site/public/docs/a.html", "../../../x", kLocal, "/work/site/public/x"},
                  {"/work/site/other/a.html", "../../x", kLocal, "/work/x"},
              });
  }
  // This root lies two levels above the working directory, so a.html is below it: of four '..' two
  // lead up to the root and two have no effect. The document ../../../a.html is one level higher
  // than the root, and its '..' is simply added to the three.
  SiteRoot above("../..");
  ExpectAll(above, {
                       {"a.html", "../../../../x", kLocal, "../../x"},
                       {"../b/a.html", "../../../../x", kLocal, "../../x"},
                       {"../../c/a.html", "/x", kLocal, "../../x"},
                       // Above the root, the root does not hold '..' back.
                       {"../../../a.html", "../x", kLocal, "../../../../x"},
                   });
  // Here the root is the directory where relative paths start. From docs/ the first '..' removes
  // docs and the second has no effect, so x remains.
  ExpectAll(workingDirectory,
            {
                {"docs/a.html", "../../x", kLocal, "x"},
                {"/work/site/public/a.html", "../x", kLocal, "/work/site/public/x"},
            });
}

// Joining an empty first name to the next would give "/page.html", a path from the top of the file
// system instead of the working directory. Such leading empty names are therefore left out, while
// one after a real name stays, as in sub/x//y. In ".///../x" the '..' takes one of two empty names
// and the other is left out.
TEST(LinkTargetTest, AnEmptyNameAtTheWorkingDirectoryStaysInIt) {
  ExpectAll(SiteRoot(), {
                            {"a.html", ".//page.html", kLocal, "page.html"},
                            {"a.html", ".//", kLocal, ""},
                            {"a.html", ".///x/", kLocal, "x/"},
                            {"sub/a.html", "..//x", kLocal, "x"},
                            // The empty name is a name that '..' removes.
                            {"a.html", ".//../x", kLocal, "x"},
                            {"a.html", ".///../x", kLocal, "x"},
                            {"sub/a.html", "x//y", kLocal, "sub/x//y"},
                        });
  // "/.//x" begins with a single slash and starts at the root, where its empty name is left out.
  // "//x" is a network path whatever the root is.
  ExpectAll(SiteRoot("."), {
                               {"a/b.html", "/.//x", kLocal, "x"},
                               {"a/b.html", "//x", kExternal, "//x"},
                           });
}

// Knowing its own directory's names, a relative path can cancel a climb that comes back down
// through them. "../../srv/other/x" goes up past site and srv and down into srv again, so one
// level cancels and ../other/x remains. "../../../../x" comes down through neither name and keeps
// its four '..'.
TEST(LinkTargetTest, ADetourOutOfTheWorkingDirectoryIsLeftOut) {
  SiteRoot root;
  root.SetWorkingDirectory("/srv/site");
  ExpectAll(root, {
                      {"a.html", "../site/x.html", kLocal, "x.html"},
                      {"a.html", "../site/", kLocal, ""},
                      {"sub/a.html", "../../site/sub/x.html", kLocal, "sub/x.html"},
                      {"a.html", "../../srv/other/x", kLocal, "../other/x"},
                      {"a.html", "../../../../x", kLocal, "../../../../x"},
                      // Other names, or the directory named as a file, stay.
                      {"a.html", "../sites/x", kLocal, "../sites/x"},
                      {"a.html", "../site", kLocal, "../site"},
                  });
}

// These roots cannot be matched to site/sub/a.html by text: "../site" is /site because '..' at "/"
// stays there, and "link" is a symbolic link to it. Once the directory is recognized, '..' stops
// at it in the document's spelling, site/x.html. A link that begins with '/' takes the root's own
// spelling instead, /site/x.html.
TEST(LinkTargetTest, TheRootIsFoundByTheIdentityOfItsDirectory) {
  // The memory file system's working directory is its '/'.
  MemoryFileSystem files;
  // No x.html and no other/ is made, since a link resolves whether or not its target exists.
  files.AddFile("/site/sub/a.html", "");
  files.AddSymbolicLink("/link", "site");
  struct RootCase {
    const char* root;
    const char* document;
    const char* link;
    const char* text;
  };
  for (const RootCase& c : std::initializer_list<RootCase>{
           {"../site", "site/sub/a.html", "../../x.html", "site/x.html"},
           {"link", "site/sub/a.html", "../../../x.html", "site/x.html"},
           {"/site", "site/sub/a.html", "/x.html", "/site/x.html"},
           // A document outside the root climbs as before.
           {"link", "other/a.html", "../../x.html", "../x.html"},
       }) {
    SiteRoot root(c.root);
    // This has to come before the links are resolved, as the root learns here which directory it
    // is.
    root.FindByIdentity(files);
    SCOPED_TRACE(std::string("root ") + c.root);
    ExpectAll(root, {{c.document, c.link, kLocal, c.text}});
  }
}

// The leading names that both paths share are dropped, each name left in `from` becomes "../", and
// the names left in `to` follow. From /work/a to /work/b/c only work is shared, which gives "../"
// and then "b/c/". Each name ends in '/', so a file name can be put straight after the result.
TEST(LinkTargetTest, RelativeDirectory) {
  struct Case {
    const char* from;
    const char* to;
    const char* path;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"/work/site", "/work/site/public", "public/"},
           {"/work/site", "/work/site", ""},
           {"/work/site/public/docs", "/work/site/public", "../"},
           {"/work/a", "/work/b/c", "../b/c/"},
           {"/", "/srv/www", "srv/www/"},
           {"/work", "/", "../"},
           // Names are compared whole: "/work/site2" is not below "/work/site".
           {"/work/site", "/work/site2", "../site2/"},
       }) {
    EXPECT_EQ(RelativeDirectory(c.from, c.to), c.path) << c.from << " -> " << c.to;
  }
}

// Without a root nothing says which directory '/' means, so the kind is kRootRelative and the text
// is the path with its dots folded.
TEST(LinkTargetTest, PathsFromTheRoot) {
  ExpectAll(SiteRoot(),
            {
                {"site/a.html", "/img/logo.png?v=2#x", kRootRelative, "/img/logo.png", "x"},
                {"site/a.html", "/", kRootRelative, "/"},
                {"site/a.html", "/a%20b/..", kRootRelative, "/"},
            });
  // The document's folder plays no part here: a link from elsewhere/ lands in public/ too. The
  // slash that ends the root and the one that begins the link become one.
  ExpectAll(SiteRoot("public/"),
            {
                {"public/a/b.html", "/img/logo.png", kLocal, "public/img/logo.png"},
                {"elsewhere/b.html", "/", kLocal, "public/"},
            });
  // A root at the working directory adds no name, so the leading '/' has to go, or the path would
  // start at the top of the file system.
  ExpectAll(SiteRoot("."), {{"a/b.html", "/c.html", kLocal, "c.html"}});
  ExpectAll(SiteRoot(""), {{"a/b.html", "/c/", kLocal, "c/"}});
  ExpectAll(SiteRoot("/"), {{"/srv/a.html", "/c.html", kLocal, "/c.html"}});
  ExpectAll(SiteRoot("/srv/www/"), {{"/srv/www/a.html", "/c.html", kLocal, "/srv/www/c.html"}});
}

// The path is cut at '?' and '#' and split at '/' before its names are decoded, so an escaped '?'
// or '#' stays in the name. Dots are judged in decoded form: "%2e%2E" climbs like "..", but
// "%2e%2e%2e" is an ordinary name. A '+' is no space, and a '%' without two hex digits after it
// stays as written.
TEST(LinkTargetTest, PercentDecodesEachName) {
  ExpectAll(SiteRoot(), {
                            {"a.html", "my%20page.html", kLocal, "my page.html"},
                            {"a.html", "C%2B%2B+notes.html", kLocal, "C+++notes.html"},
                            {"a.html", "%C5%BEluva.html", kLocal, "\xC5\xBEluva.html"},
                            {"a.html", "%zz%4%", kLocal, "%zz%4%"},
                            {"a.html", "100%25.html", kLocal, "100%.html"},
                            {"a.html", "%2e%2E/x", kLocal, "../x"},
                            {"a.html", "b/%2e/x", kLocal, "b/x"},
                            {"a.html", "b/.%2e", kLocal, ""},
                            {"a.html", "%2e%2e%2e", kLocal, "..."},
                            // The fragment is kept as written, for its own check.
                            {"a.html", "b.html#caf%C3%A9", kLocal, "b.html", "caf%C3%A9"},
                            // A '?' or '#' that is part of a name is escaped.
                            {"a.html", "what%3F%23.html", kLocal, "what?#.html"},
                        });
}

// A decoded '/' or zero byte cannot be part of a file name, so no path is made and the text is the
// link as written, trimmed but not folded. Only names left after folding count: in
// "b/x%00/%2e%2E/c.html" the escaped '..' removes x%00 first, and b/c.html is a good path.
TEST(LinkTargetTest, DecodedSeparatorIsNoName) {
  ExpectAll(SiteRoot(), {
                            {"a.html", " a%2Fb.html ", kDecodedSeparator, "a%2Fb.html"},
                            {"a.html", "a%2f..%2fb.html", kDecodedSeparator, "a%2f..%2fb.html"},
                            {"a.html", "x%00.html", kDecodedSeparator, "x%00.html"},
                            {"a.html", "/x%00.html", kDecodedSeparator, "/x%00.html"},
                            {"a.html", "x%2Fy/./a.html", kDecodedSeparator, "x%2Fy/./a.html"},
                            // A name that a later '..' removes is never decoded.
                            {"a.html", "x%2Fy/../a.html", kLocal, "a.html"},
                            {"a.html", "b/x%00/%2e%2E/c.html", kLocal, "b/c.html"},
                            // Only the path counts.
                            {"a.html", "b.html?to=%2F#%2F", kLocal, "b.html", "%2F"},
                        });
}

// Backslashes turn into slashes before the names are decoded, so an escaped one, "%5C", comes too
// late to separate names and stays a byte of the name.
TEST(LinkTargetTest, BackslashIsASlashInThePathOnly) {
  ExpectAll(SiteRoot(), {
                            {"site/a.html", "img\\logo.png", kLocal, "site/img/logo.png"},
                            {"site/a.html", "..\\b.html#x\\y", kLocal, "b.html", "x\\y"},
                            {"site/a.html", "%5C.html", kLocal, "site/\\.html"},
                        });
}

// With no host or with localhost the path is absolute on this machine and is not put below the
// root, unlike a plain link that begins with '/'. Without a slash after the scheme the rest is an
// ordinary relative link, so "file:c:\x" leads to a folder named "c:" beside the document. The
// host "server" makes the link external, and its text stays whole.
TEST(LinkTargetTest, FileUrlsAreLocal) {
  ExpectAll(
      SiteRoot("public"),
      {
          {"public/a.html", "file:///usr/share/doc/x.html#s", kLocal, "/usr/share/doc/x.html", "s"},
          {"public/a.html", "FILE://localhost/tmp/a%20b/", kLocal, "/tmp/a b/"},
          {"public/a.html", "file:///", kLocal, "/"},
          {"public/a.html", "file://", kLocal, "/"},
          {"public/a.html", "file:/etc/../x", kLocal, "/x"},
          {"public/a.html", "file:b.html", kLocal, "public/b.html"},
          {"public/a.html", "file:c:\\x", kLocal, "public/c:/x"},
          {"public/a.html", "file://server/share/x.html", kExternal, "file://server/share/x.html"},
      });
}

// The href is itself resolved against the document before the link is: "sub/" on site/a.html makes
// the base site/sub/, where "x.html" gives site/sub/x.html.
LinkTarget ResolveWithBase(const char* document, const char* baseHref, const char* link,
                           const SiteRoot& root = SiteRoot()) {
  LinkBase base = LinkBase::OfDocument(document, root).WithBaseHref(baseHref, root);
  LinkTarget target;
  base.Resolve(link, root, target);
  return target;
}

// A relative link replaces the base's file name, but a query alone keeps it, as "?q" on
// sub/index.html shows. An external base makes relative links external and lends its scheme to
// "//other.org/x", yet "#f" still means the document and not the base. "a%2Fb/" gives no usable
// path, so links start at the document as if there were no base.
TEST(LinkTargetTest, BaseHrefSetsWhereLinksStart) {
  // The fragment is not compared here; "../img/x.png#f" only shows that it stays out of the text.
  struct BaseCase {
    const char* baseHref;
    const char* link;
    LinkKind kind;
    const char* text;
  };
  const BaseCase cases[] = {
      {"sub/", "x.html", kLocal, "site/sub/x.html"},
      {"sub/index.html", "?q", kLocal, "site/sub/index.html"},
      {"../", "x.html", kLocal, "x.html"},
      {"", "x.html", kLocal, "site/x.html"},
      {"#top", "x.html", kLocal, "site/x.html"},
      {"file:///srv/", "x.html", kLocal, "/srv/x.html"},
      {"/docs/", "x.html", kRootRelative, "/docs/x.html"},
      {"/docs/", "../../x.html", kRootRelative, "/x.html"},
      {"https://example.org/docs/a.html", "../img/x.png#f", kExternal,
       "https://example.org/img/x.png"},
      {"https://example.org/docs/", "//other.org/x", kExternal, "https://other.org/x"},
      {"https://example.org/docs/", "#f", kSameDocument, ""},
      {"https://example.org/docs/", "mailto:a@b", kExternal, "mailto:a@b"},
      {"https://example.org/docs/", "file:///x.html", kLocal, "/x.html"},
      {"a%2Fb/", "x.html", kLocal, "site/x.html"},
  };
  for (const BaseCase& c : cases) {
    LinkTarget target = ResolveWithBase("site/a.html", c.baseHref, c.link);
    SCOPED_TRACE(std::string("base \"") + c.baseHref + "\", link \"" + c.link + "\"");
    EXPECT_EQ(target.kind, c.kind);
    EXPECT_EQ(target.text, c.text);
  }
  // With a root, "/docs/" is public/docs/, and the second '..' stops at public/, where the table
  // above ends at /x.html.
  LinkTarget inRoot =
      ResolveWithBase("public/a.html", "/docs/", "../../x.html", SiteRoot("public"));
  EXPECT_EQ(inRoot.kind, kLocal);
  EXPECT_EQ(inRoot.text, "public/x.html");
}

TEST(LinkTargetTest, DirectoriesByForm) {
  LinkTarget target;
  LinkBase base = LinkBase::OfDocument("site/a.html", SiteRoot());
  for (const char* link : {"sub/", "sub/.", "sub/..", ".", "../.."}) {
    base.Resolve(link, SiteRoot(), target);
    EXPECT_TRUE(target.NamesDirectory()) << link;
  }
  // The target still holds a directory from the loop above, so each Resolve must replace that
  // answer.
  for (const char* link : {"sub", "sub/x", "#", "http://x/"}) {
    base.Resolve(link, SiteRoot(), target);
    EXPECT_FALSE(target.NamesDirectory()) << link;
  }
}

}  // namespace
}  // namespace zarvinek::web
