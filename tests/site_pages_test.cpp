/*
 * Holds the page extension check, the path joining and the site listing to fixed results. The
 * listing runs on an in-memory file system, so the test alone decides which names exist and in
 * what order they were added.
 */
#include "engine/web/site_pages.h"

#include <gtest/gtest.h>

#include "platform/memory_file_system.h"

namespace zarvinek::web {
namespace {

TEST(SitePagesTest, PageExtensions) {
  for (const char* page : {"a.html", "a.htm", "a.xhtml", "A.HTML", "dir/.htm"})
    EXPECT_TRUE(HasPageExtension(page)) << page;
  for (const char* other : {"a.html~", "a.shtml.txt", "html", "a.xht", "a.html/x", ""})
    EXPECT_FALSE(HasPageExtension(other)) << other;
}

TEST(SitePagesTest, JoinPath) {
  EXPECT_EQ(JoinPath("site", "a.html"), "site/a.html");
  EXPECT_EQ(JoinPath("site/", "a.html"), "site/a.html");
  EXPECT_EQ(JoinPath(".", "a.html"), "a.html");
  EXPECT_EQ(JoinPath("", "a.html"), "a.html");
  EXPECT_EQ(JoinPath("/", "a.html"), "/a.html");
}

TEST(SitePagesTest, SortedByWholePathInByteOrder) {
  MemoryFileSystem fs;
  // Added out of order. Whole paths are compared, so '-' (0x2D) sorts before '/' (0x2F) and
  // s/a-b/y.html precedes s/a/z.html; sorting names directory by directory would put a before a-b.
  for (const char* path : {"s/b.html", "s/a/z.html", "s/a-b/y.html", "s/\xc5\xbe.html", "s/Z.html"})
    fs.AddFile(path, "");
  // An entry already in the vector must survive, since the listing appends.
  std::vector<std::string> pages = {"kept.html"};
  std::vector<MessageText> errors;
  ListSitePages(fs, "s", pages, errors);
  EXPECT_EQ(pages, (std::vector<std::string>{"kept.html", "s/Z.html", "s/a-b/y.html", "s/a/z.html",
                                             "s/b.html", "s/\xc5\xbe.html"}));
  EXPECT_TRUE(errors.empty());
}

TEST(SitePagesTest, ADirectoryThatCannotBeListedIsAnError) {
  MemoryFileSystem fs;
  std::vector<std::string> pages;
  std::vector<MessageText> errors;
  ListSitePages(fs, "nowhere", pages, errors);
  EXPECT_TRUE(pages.empty());
  ASSERT_EQ(errors.size(), 1u);
  // The reason alone would not say which directory of the site it was.
  EXPECT_TRUE(errors[0].English().starts_with("'nowhere' cannot be read: ")) << errors[0].English();
}

}  // namespace
}  // namespace zarvinek::web
