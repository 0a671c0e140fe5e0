#include "engine/web/anchor_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_file_system.h"

namespace zarvinek::web {
namespace {

using Call = MemoryFileSystem::Call;

TEST(AnchorCacheTest, ReadsEachFileOnceWhateverPathLeadsToIt) {
  MemoryFileSystem files;
  files.AddFile("site/guide.html", "<h2 id=install>Install</h2><h2 id=install>Again</h2>");
  files.AddSymbolicLink("site/alias.html", "guide.html");
  AnchorCache cache(files);

  const PageAnchors* first = cache.AnchorsOf("site/guide.html");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Holds("install"));
  EXPECT_EQ(first->size(), 1u);  // a repeated id is one anchor
  EXPECT_EQ(cache.AnchorsOf("site/alias.html"), first);
  EXPECT_EQ(cache.AnchorsOf("site/../site/guide.html"), first);
  EXPECT_EQ(files.CountOf(Call::kOpenForReading), 1u);
  EXPECT_EQ(cache.pagesRead(), 1u);
}

TEST(AnchorCacheTest, AFileThatCannotBeReadHasNoAnchorsAndIsTriedOnce) {
  MemoryFileSystem files;
  files.AddDirectory("site/dir");
  files.AddSpecialFile("site/fifo.html");
  AnchorCache cache(files);
  for (const char* path : {"site/missing.html", "site/dir", "site/fifo.html"}) {
    EXPECT_EQ(cache.AnchorsOf(path), nullptr) << path;
    EXPECT_EQ(cache.AnchorsOf(path), nullptr) << path;
  }
  EXPECT_LE(files.CountOf(Call::kOpenForReading, "site/fifo.html"), 1u);
  EXPECT_LE(files.CountOf(Call::kOpenForReading, "site/dir"), 1u);
}

// The run records the anchors of the pages it tokenizes for their links;
// the cache then never reads those pages again.
TEST(AnchorCacheTest, PagesTheRunTokenizesAreNotReadAgain) {
  MemoryFileSystem files;
  files.AddFile("a.html", "<p id=here>");
  AnchorCache cache(files);
  FileIdentity identity = *files.IdentityOf("a.html");

  PageAnchors* recorded = cache.Remember(identity);
  ASSERT_NE(recorded, nullptr);
  TagAttribute id{"id", "here", 1};
  recorded->Add(StartTag{"p", {&id, 1}, false, 1, ElementNamespace::kHtml, {}});
  EXPECT_EQ(cache.Remember(identity), nullptr);  // held already

  const PageAnchors* anchors = cache.AnchorsOf("a.html");
  ASSERT_NE(anchors, nullptr);
  EXPECT_TRUE(anchors->Holds("here"));
  EXPECT_EQ(cache.Find(identity), anchors);
  EXPECT_EQ(files.CountOf(Call::kOpenForReading), 0u);
}

// The fragment of a link is percent-decoded bytes; an id is the UTF-8 that
// the page holds, its character references decoded.
TEST(AnchorCacheTest, FragmentsMatchIdsInEveryQuotingAndEncoding) {
  PageAnchors anchors = PageAnchors::Of(
      "<div id=plain></div><div id='single quoted'></div><div id=\"double\"></div>"
      "<div\nid\n=\nspaced></div><a NAME=Old></a><a id=both name=named></a>"
      "<h2 id=\"&#x17E;lu&tcaron;ou&ccaron;k&yacute;\"></h2><h2 id=\"a%b\"></h2>"
      "<h2 id=\"&lt;&amp;&gt;\"></h2><span name=span-name></span>");
  struct Case {
    const char* fragment;
    bool held;
  } cases[] = {
      {"plain", true},
      {"single%20quoted", true},
      {"double", true},
      {"spaced", true},
      {"Old", true},
      {"old", false},  // ids and names are compared exactly
      {"both", true},
      {"named", true},
      {"%C5%BElu%C5%A5ou%C4%8Dk%C3%BD", true},
      {"%c5%bElu%C5%a5ou%C4%8Dk%C3%BD", true},  // hex digits in any case
      {"\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD", true},
      {"a%25b", true},
      {"a%b", true},  // a '%' without two hex digits stays
      {"%3C%26%3E", true},
      {"span-name", false},  // name counts on `a` only
      {"TOP", true},
      {"", true},
      {"top%20", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(anchors.Holds(c.fragment), c.held) << c.fragment;
}

// A page of a source listing has an id for each of its lines.
TEST(AnchorCacheTest, APageOfManyIdsKeepsEachOnce) {
  std::string page;
  for (int i = 0; i < 20000; ++i) {
    std::string id = "l" + std::to_string(i);
    page += "<a id=" + id + " name=" + id + "></a><span id=" + id + "></span>\n";
  }
  PageAnchors anchors = PageAnchors::Of(page);
  EXPECT_EQ(anchors.size(), 20000u);
  for (int i = 0; i < 20000; i += 997)
    EXPECT_TRUE(anchors.Holds("l" + std::to_string(i))) << i;
  EXPECT_FALSE(anchors.Holds("l20000"));
  EXPECT_FALSE(anchors.Holds("l"));
}

}  // namespace
}  // namespace zarvinek::web
