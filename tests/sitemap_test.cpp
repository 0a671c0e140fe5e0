/*
 * Checks how a sitemap's URLs become paths of local files. The fixture writes a small site with
 * one sitemap index and two sitemaps; the first two tests read them directly through Read, and the
 * last runs the whole command over the same files. Paths such as site/index.xml are relative, so
 * they hold only while the working directory is the one the fixture writes in.
 */
#include "cli/sitemap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "tests/check_command_fixture.h"

namespace zarvinek {
namespace {

using Files = std::vector<std::string>;

class SitemapTest : public testing::CheckCommandFixture {
 protected:
  SitemapTest() {
    dir.Write("site/index.html", "<a href=gone.html>");
    dir.Write("site/a.html", "");
    dir.Write("site/b c.html", "");
    dir.Write("site/sub/index.html", "");
    dir.Write("site/bare/x.html", "");
    // Each entry tries one step of the mapping: the bare address becomes the index file, blanks
    // around a URL and its query are dropped, %20 becomes a space, '..' cannot climb above the
    // root, and another host is set apart.
    dir.Write("site/sitemap.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
              "  <url><loc>https://docs.example.org/</loc><lastmod>2026-01-01</lastmod></url>\n"
              "  <url><loc>\n    https://docs.example.org/a.html?x=1&amp;y=2\n  </loc></url>\n"
              "  <url><loc>https://docs.example.org/b%20c.html</loc></url>\n"
              "  <url><loc>https://docs.example.org/../../../etc/passwd</loc></url>\n"
              "  <url><loc>https://elsewhere.example.org/a.html</loc></url>\n"
              "</urlset>\n");
    // The index names itself last, so the reader must remember what it has read or it would never
    // end.
    dir.Write("site/index.xml",
              "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
              "<sitemap><loc>https://docs.example.org/more.xml</loc></sitemap>\n"
              "<sitemap><loc>https://docs.example.org/sitemap.xml</loc></sitemap>\n"
              "<sitemap><loc>https://docs.example.org/index.xml</loc></sitemap>\n"
              "</sitemapindex>\n");
    // Both URLs end in '/', so index.html is added to each. The directory bare holds only x.html,
    // yet site/bare/index.html is still expected: reading a sitemap does not ask whether a page
    // exists.
    dir.Write("site/more.xml",
              "<urlset><url><loc>https://docs.example.org/sub/</loc></url>"
              "<url><loc>https://docs.example.org/bare/</loc></url></urlset>");
  }

  // Fixes the root directory, the site address and the index name, so that a test varies only the
  // sitemap.
  bool Read(const std::string& sitemap, SitemapPages& pages, std::string& error) {
    return ReadSitemap(sitemap, "site", "https://docs.example.org/", {"index.html"}, files_, pages,
                       error);
  }

 private:
  PosixFileSystem files_;
};

TEST_F(SitemapTest, PagesAreTheFilesThatTheirUrlsName) {
  SitemapPages pages;
  std::string error;
  ASSERT_TRUE(Read("https://docs.example.org/index.xml", pages, error)) << error;
  // Each sitemap once, an index's in its order; '..' stays in the root.
  EXPECT_EQ(pages.pages, (Files{"site/sub/index.html", "site/bare/index.html", "site/index.html",
                                "site/a.html", "site/b c.html", "site/etc/passwd"}));
  EXPECT_EQ(pages.outside, (Files{"https://elsewhere.example.org/a.html"}));
}

TEST_F(SitemapTest, ASitemapThatCannotBeReadIsAnError) {
  dir.Write("site/bad.xml", "<urlset>\n<url><loc>x</url>\n</urlset>");
  struct Case {
    std::string sitemap;
    std::string error;
  };
  for (const Case& c : {Case{"site/gone.xml", "--sitemap: cannot read 'site/gone.xml'"},
                        Case{"site/bad.xml",
                             "--sitemap: 'site/bad.xml' is not a sitemap: mismatched tag at "
                             "line 2"},
                        Case{"https://elsewhere.example.org/sitemap.xml",
                             "--sitemap: 'https://elsewhere.example.org/sitemap.xml' is no file "
                             "below --site-url, and sitemaps are not fetched"}}) {
    SitemapPages pages;
    std::string error;
    EXPECT_FALSE(Read(c.sitemap, pages, error)) << c.sitemap;
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(SitemapTest, TheRunChecksThePagesOfTheSitemap) {
  // The one broken link goes to the output. The foreign URL is only counted, and the page that
  // does not exist is named on the error stream.
  EXPECT_EQ(Run({"--web", "--summary=never", "--site-url", "https://docs.example.org/",
                 "--root-dir", "site", "--sitemap", "site/sitemap.xml"}),
            kExitProblems);
  EXPECT_EQ(out.str(), "! site/index.html (1): gone.html  \u2014 missing: site/gone.html\n");
  EXPECT_EQ(err.str(),
            "zarvinek-check: --sitemap: URLs of 'site/sitemap.xml' outside --site-url, not "
            "checked: 1\n"
            "zarvinek-check: cannot read 'site/etc/passwd': it does not exist\n");
  // Without --site-url no URL can be mapped to a file, so the run stops with trouble before it
  // checks a page.
  EXPECT_EQ(Run({"--web", "--sitemap", "site/sitemap.xml", "site"}), kExitTrouble);
  EXPECT_EQ(err.str(),
            "zarvinek-check: --sitemap needs --site-url URL: the address that the sitemap's "
            "URLs begin with\n");
}

}  // namespace
}  // namespace zarvinek
