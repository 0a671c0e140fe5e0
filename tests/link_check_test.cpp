/*
 * Runs single links of one referring document through CheckLink and compares the result lines, the
 * verdicts told to the host, the counters and the entries left in the document list. The fixture
 * keeps the list, options, tally and host, so a target met by one call is known to the next; a
 * test that starts over empties or resets them itself. Check makes a new RunContext for each link,
 * while the tests of a single run make one and call CheckLink directly. The last test needs no
 * site and holds ComposeResultLine against FormatText.
 */
#include "engine/link_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text_format.h"
#include "tests/memory_site.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

using Lines = std::vector<std::string>;

// One referring document, doc.htm, beside a few targets: exists.htm,
// image.gif, sub/x.htm and the directory sub.
class CheckLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Write gives back the path of the file; the list entry, the expected result lines and the
    // expected verdicts all use this same string.
    doc = dir.Write("doc.htm", "");
    dir.Write("exists.htm", "");
    dir.Write("image.gif", "");
    dir.Write("sub/x.htm", "");
  }

  // Call this before the first Check when the referring document needs a depth other than 0,
  // because Check enters it at depth 0 once it finds the list empty.
  void EnterReferringDocument(Depth depth) {
    AddDocument(list, doc, true, depth, kNoDepthLimit, nullptr, true);
  }

  void Check(std::string_view link, TagCode tag = kTagA, LineNumber line = 7) {
    if (list.head == nullptr)
      EnterReferringDocument(0);
    // The run lasts for one link only, so whatever a later Check knows of an earlier one comes
    // from the objects of the fixture, above all the list.
    RunContext run(list, options, tally, host, dir.files);
    CheckLink(link, LinkContext(tag + 2 * kTagCount), line, run);
  }

  // Broken links have no flag here, since their lines appear even with the default options.
  void ShowAll() {
    options.showOk = options.showUnchecked = options.showSameDocument = true;
    options.showAlreadyChecked = true;
  }

  // The line of `marker` for `link` on line 7 of doc.htm, without depth.
  std::string Line(char marker, const std::string& link) const {
    return std::string(1, marker) + " " + doc + " (7): " + link;
  }

  // Compares paths byte for byte, whatever options.caseSensitive says, so a.htm and A.htm are told
  // apart. Gives null when the target was not entered.
  const DocumentEntry* EntryOf(std::string_view relative) const {
    std::string path = dir.Path(relative);
    for (const DocumentEntry* e = list.head; e != nullptr; e = e->next) {
      if (e->path == path)
        return e;
    }
    return nullptr;
  }

  testing::MemorySite dir;
  std::string doc;
  testing::FakeCheckHost host;
  // Grows over the Check calls of one test. GoogleTest builds a new fixture for each test, so
  // nothing is carried from one test into another.
  DocumentList list;
  CheckOptions options;
  CheckTally tally;
};

TEST_F(CheckLinkTest, VerdictOfOneLink) {
  // The rows fix which sign wins: a leading # comes before a colon ("#a:b" is '#'), and a colon
  // before a leading slash ("/a:b" is ':', not passed over). A colon in the query is enough too.
  // The rows of doc.htm give '@' because Check has entered the referring document itself.
  struct Case {
    std::string link;
    bool checkRootLinks;
    bool caseSensitive;
    char marker;  // 0: passed over, neither counted nor listed
  } cases[] = {
      {"#top", false, false, '#'},
      {"#a:b", false, false, '#'},
      {"/a:b", false, false, ':'},
      {"mailto:jana@example.cz", false, false, ':'},
      {"C:/WEB/X.HTM", false, false, ':'},
      {"exists.htm?a=b:c", false, false, ':'},
      {"/x.htm", false, false, 0},
      {dir.Path("exists.htm"), false, false, 0},
      {dir.Path("exists.htm"), true, false, '*'},
      {"/no/such/file.htm", true, false, '!'},
      {"exists.htm", false, false, '*'},
      {"exists.htm#top", false, false, '*'},
      {"sub/x.htm?page=2", false, false, '*'},
      {"missing.htm", false, false, '!'},
      {"sub", false, false, '!'},  // a directory does not open
      {"", false, false, '!'},     // the directory of doc.htm
      {"doc.htm", false, false, '@'},
      {"DOC.HTM", false, false, '@'},
      {"DOC.HTM", false, true, '!'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("link '" + c.link + "'");
    // Without this reset "exists.htm#top" would find the entry made by the row before it and give
    // '@' instead of '*', and the counts would add up over the rows.
    host.resultLines.clear();
    EmptyDocumentList(list);
    tally = {};
    ShowAll();
    options.checkRootLinks = c.checkRootLinks;
    options.caseSensitive = c.caseSensitive;
    Check(c.link);
    if (c.marker == 0) {
      EXPECT_TRUE(host.resultLines.empty());
      EXPECT_EQ(tally.LinksFound(), 0);
      continue;
    }
    EXPECT_EQ(host.resultLines, Lines{Line(c.marker, c.link)});
    EXPECT_EQ(tally.LinksFound(), 1);
    // Picks the counter that belongs to the marker. The last branch can only be '*', as marker 0
    // has left the loop body above.
    Count counted = c.marker == '#'   ? tally.sameDocumentCount
                    : c.marker == ':' ? tally.uncheckedCount
                    : c.marker == '@' ? tally.alreadyCheckedCount
                    : c.marker == '!' ? tally.brokenCount
                                      : tally.okCount;
    EXPECT_EQ(counted, 1);
  }
}

// A broken target is remembered just like a good one, so a second link to it is '@' and not a
// second '!'.
TEST_F(CheckLinkTest, TargetMetAgainIsAlreadyChecked) {
  ShowAll();
  Check("image.gif", kTagImg);
  Check("image.gif", kTagImg);
  Check("missing.htm");
  Check("missing.htm");
  EXPECT_EQ(host.resultLines, (Lines{Line('*', "image.gif"), Line('@', "image.gif"),
                                     Line('!', "missing.htm"), Line('@', "missing.htm")}));
}

TEST_F(CheckLinkTest, TargetRefusedByTheDepthLimitIsTestedAgain) {
  ShowAll();
  // The referring document is at depth 1, so its target would be at depth 2, beyond the limit of
  // 1. It is checked but not entered, and the second link finds no entry and gives '*' again.
  options.depthLimit = 1;
  EnterReferringDocument(1);
  Check("exists.htm");
  Check("exists.htm");
  EXPECT_EQ(host.resultLines, (Lines{Line('*', "exists.htm"), Line('*', "exists.htm")}));
  EXPECT_EQ(EntryOf("exists.htm"), nullptr);
  EXPECT_EQ(tally.deepestDepth, 0);
}

// Within one run a target is found again under every spelling that
// resolves to its path, whether the link's own directory query was asked
// under the same bytes (the usual case), under other bytes ("sub" for
// sub/x.htm) or not at all ("sub/"), and in either case of letters.
TEST_F(CheckLinkTest, OneRunFindsAMetTargetUnderEverySpelling) {
  // The steps build on each other and must stay in this order. For example, "Exists.htm" does not
  // open and is entered as broken; "exists.htm" then matches that entry when case is folded ('@'),
  // but is a new target that opens when it is not ('*').
  struct Step {
    const char* link;
    char insensitive;  // the marker without --case-sensitive
    char sensitive;    // and with it
  } steps[] = {
      {"sub/x.htm", '*', '*'},   {"sub/x.htm", '@', '@'},     {"sub", '@', '@'},
      {"sub/", '@', '@'},        {"./sub/x.htm", '@', '@'},   {"sub/../sub/x.htm", '@', '@'},
      {"SUB/X.HTM", '@', '!'},   {"SUB/X.HTM", '@', '@'},     {"missing.htm", '!', '!'},
      {"MISSING.HTM", '@', '!'}, {"missing.htm#a", '@', '@'}, {"Exists.htm", '!', '!'},
      {"exists.htm", '@', '*'},  {"EXISTS.HTM", '@', '!'},    {"exists.htm?q", '@', '@'},
  };
  for (bool caseSensitive : {false, true}) {
    SCOPED_TRACE(caseSensitive ? "case-sensitive" : "folding case");
    EmptyDocumentList(list);
    host.resultLines.clear();
    ShowAll();
    options.caseSensitive = caseSensitive;
    // Lets the links "sub" and "sub/" stand for sub/x.htm, which the first step has already
    // entered.
    options.directoryFileName = "x.htm";
    EnterReferringDocument(0);
    RunContext run(list, options, tally, host, dir.files);
    Lines expected;
    for (const Step& step : steps) {
      CheckLink(step.link, LinkContext(kTagA + 2 * kTagCount), 7, run);
      expected.push_back(Line(caseSensitive ? step.sensitive : step.insensitive, step.link));
    }
    EXPECT_EQ(host.resultLines, expected);
  }
}

// A list filled with case-sensitive lookups may hold two paths that differ
// only in case; a run that folds case then finds the one entered first,
// even for a link spelt exactly as the other.
TEST_F(CheckLinkTest, RunThatFoldsCaseFindsTheFirstOfTwoSpellings) {
  dir.Write("a.htm", "");
  dir.Write("A.htm", "");
  EnterReferringDocument(0);
  // The false at the end keeps the two spellings apart, so that a.htm gets an entry of its own
  // after A.htm.
  AddDocument(list, dir.Path("A.htm"), true, 1, kNoDepthLimit, nullptr, false);
  AddDocument(list, dir.Path("a.htm"), true, 1, kNoDepthLimit, nullptr, false);
  options.followLinks = true;
  options.caseSensitive = false;
  RunContext run(list, options, tally, host, dir.files);
  // The second round asks the same run again and must get the same entry as the first.
  for (int i = 0; i < 2; ++i)
    CheckLink("a.htm", LinkContext(kTagA + 2 * kTagCount), 7, run);
  EXPECT_EQ(tally.alreadyCheckedCount, 2);
  // The count alone would not tell which entry was found. The mark for scanning does: following
  // the link sets it on A.htm and leaves a.htm untouched.
  EXPECT_TRUE(EntryOf("A.htm")->toBeScanned);
  EXPECT_FALSE(EntryOf("a.htm")->toBeScanned);
}

TEST_F(CheckLinkTest, BackslashLinkIsLookedUpAsWrittenButRecordedWithSlashes) {
  ShowAll();
  Check("sub\\x.htm");
  Check("sub\\x.htm");
  Check("sub/x.htm");
  // The entry made by the first link has a forward slash, so the second, looked up with its
  // backslash, misses it and is tested again. "sub/x.htm" matches the entry and gets '@' without a
  // test of its own.
  EXPECT_EQ(host.resultLines,
            (Lines{Line('!', "sub\\x.htm"), Line('!', "sub\\x.htm"), Line('@', "sub/x.htm")}));
}

TEST_F(CheckLinkTest, TargetIsMarkedForScanningOnlyWhenFollowed) {
  struct Case {
    TagCode tag;
    bool followLinks;
    const char* target;
    bool entered;
    bool toBeScanned;
  } cases[] = {
      {kTagA, true, "exists.htm", true, true},     {kTagFrame, true, "exists.htm", true, true},
      {kTagArea, true, "exists.htm", true, true},  {kTagImg, true, "exists.htm", true, false},
      {kTagLink, true, "exists.htm", true, false}, {kTagScript, true, "exists.htm", true, false},
      {kTagForm, true, "exists.htm", true, false}, {kTagA, true, "missing.htm", true, false},
      {kTagA, false, "exists.htm", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tag " + std::to_string(c.tag) + " follow " + std::to_string(c.followLinks) + " " +
                 c.target);
    EmptyDocumentList(list);
    options.followLinks = c.followLinks;
    Check(c.target, c.tag);
    const DocumentEntry* entry = EntryOf(c.target);
    // An assertion that ends the test, because the lines below read through the pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->toBeScanned, c.toBeScanned);
    // One more than the referring document, which Check enters again at depth 0 after each
    // emptying of the list.
    EXPECT_EQ(entry->depth, 1);
  }
}

TEST_F(CheckLinkTest, DisplayFlagsChooseLinesButNeverCounts) {
  auto checkAll = [&] {
    EmptyDocumentList(list);
    tally = {};
    host.resultLines.clear();
    for (const char* link : {"#a", "ftp:x", "exists.htm", "exists.htm", "missing.htm"}) {
      Check(link);
    }
  };
  checkAll();
  // A copy, since the next checkAll clears the tally. The quiet round has to come first, as
  // nothing takes back the flags that ShowAll sets.
  CheckTally quiet = tally;
  EXPECT_EQ(host.resultLines, Lines{Line('!', "missing.htm")});

  ShowAll();
  checkAll();
  EXPECT_EQ(host.resultLines, (Lines{Line('#', "#a"), Line(':', "ftp:x"), Line('*', "exists.htm"),
                                     Line('@', "exists.htm"), Line('!', "missing.htm")}));
  for (const CheckTally* t : {&quiet, &tally}) {
    EXPECT_EQ(t->sameDocumentCount, 1);
    EXPECT_EQ(t->uncheckedCount, 1);
    EXPECT_EQ(t->okCount, 1);
    EXPECT_EQ(t->alreadyCheckedCount, 1);
    EXPECT_EQ(t->brokenCount, 1);
  }
}

// The host hears of every verdict, listed or not, after it was counted,
// with the resolved target of each link that was resolved.
TEST_F(CheckLinkTest, EveryVerdictIsReportedToTheHost) {
  EnterReferringDocument(2);
  options.showOk = true;
  for (const char* link : {"#a", "ftp:x", "exists.htm#top", "exists.htm", "missing.htm"})
    Check(link);
  using Verdict = testing::FakeCheckHost::Verdict;
  std::string exists = dir.Path("exists.htm");
  // The last number is the count of links found so far; it starts at 1, not 0, because the link
  // being reported is already in it. The second field says whether a line was written: with only
  // showOk set, that holds for '*' and '!'. The target loses the "#top" that the link keeps.
  EXPECT_EQ(host.verdicts, (std::vector<Verdict>{
                               {'#', false, doc, 2, 7, "#a", "", 1},
                               {':', false, doc, 2, 7, "ftp:x", "", 2},
                               {'*', true, doc, 2, 7, "exists.htm#top", exists, 3},
                               {'@', false, doc, 2, 7, "exists.htm", exists, 4},
                               {'!', true, doc, 2, 7, "missing.htm", dir.Path("missing.htm"), 5},
                           }));
}

TEST_F(CheckLinkTest, LineFormats) {
  options.showOk = true;
  options.showDepth = true;
  Check("exists.htm", kTagA, 12);  // doc.htm at depth 0
  // Otherwise exists.htm would be '@' the second time, which is not shown here. The depth printed
  // is that of the referring document, 3, not that of the target below it.
  EmptyDocumentList(list);
  EnterReferringDocument(3);
  Check("exists.htm", kTagA, 12);
  options.showDepth = false;
  // Nothing is cut: a line far longer than 1023 bytes is kept whole.
  std::string longLink = std::string(1023, 'y') + ".htm";
  Check(longLink, kTagA, 12);
  EXPECT_EQ(host.resultLines,
            (Lines{"0* " + doc + " (12): exists.htm", "3* " + doc + " (12): exists.htm",
                   "! " + doc + " (12): " + longLink}));
}

// The result line is put together without the formatter, and must read
// exactly as the formatter writes its two formats.
TEST(ComposeResultLineTest, ReadsAsTheFormatsWrite) {
  struct Case {
    Depth depth;
    LineNumber line;
    std::string_view path;
    std::string_view link;
  };
  // The extremes of the numbers, empty texts, a link that looks like a format and must be copied
  // as it is, and a zero byte inside a link, which needs the explicit length 3 to survive.
  const Case cases[] = {
      {0, 1, "a.htm", "b.htm"},
      {-32768, 0, "", ""},
      {INT64_MAX, INT64_MIN, "dir/x (1): y", "%s %d"},
      {12, 1234567890123, "p", std::string_view("z\0z", 3)},
  };
  // Both strings are reused for all cases, so each call must replace the old text and not append
  // to it.
  std::string composed;
  std::string formatted;
  for (const Case& c : cases) {
    for (VerdictMarker marker : {VerdictMarker::kOk, VerdictMarker::kBroken}) {
      const char markerByte = static_cast<char>(marker);
      ComposeResultLine(composed, true, c.depth, marker, c.path, c.line, c.link);
      FormatText(formatted, "%d%c %s (%d): %s", {c.depth, markerByte, c.path, c.line, c.link});
      EXPECT_EQ(composed, formatted);
      // The depth is still passed, but with false it must leave no trace in the line.
      ComposeResultLine(composed, false, c.depth, marker, c.path, c.line, c.link);
      FormatText(formatted, "%c %s (%d): %s", {markerByte, c.path, c.line, c.link});
      EXPECT_EQ(composed, formatted);
    }
  }
}

}  // namespace
}  // namespace zarvinek
