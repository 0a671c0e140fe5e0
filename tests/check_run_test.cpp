/*
 * Runs the link check against pages held in memory and compares everything it reports with exact
 * expectations. A typical test writes a few small pages, puts one or more in a document list,
 * checks option boxes on a fake host and calls RunCheck. That call scans the listed documents,
 * adds pages reached through links to the same list, and leaves its output in three places: result
 * lines and messages on the host, totals in the returned tally, and depths in the list. The host
 * and the list keep their contents between runs, so tests that loop over cases start each one with
 * a new host and an empty list. The number parser behind the depth field is tested separately at
 * the top.
 */
#include "engine/check_run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/memory_site.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

using Lines = std::vector<std::string>;
using Box = testing::FakeCheckHost::Box;
using Message = testing::FakeCheckHost::Message;
using Call = MemoryFileSystem::Call;

using testing::MemorySite;

// Parsing skips leading white space, takes at most one sign directly before the digits and stops
// at the first character that is not a digit; with no digits the result is 0. The value is then
// cut to its low 16 bits and read as signed. So 65538 is 65536 + 2 and gives 2, while 1215752191
// leaves 59391 in the low 16 bits, which reads as 59391 - 65536 = -6145.
TEST(TextToIntTest, ReadsTheLeadingNumberInSixteenBits) {
  struct Case {
    const char* text;
    std::int16_t value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"0x10", 0},
      {"12abc", 12},
      {"3.5", 3},
      {" \t\n\v\f\r7", 7},
      {"+5", 5},
      {"-1", -1},
      {"- 3", 0},
      {"--3", 0},
      {"32767", 32767},
      {"32768", -32768},
      {"65535", -1},
      {"65536", 0},
      {"65538", 2},
      {"-32769", 32767},
      {"4294967297", 1},       // wraps in 32 bits first: 2^32 + 1
      {"99999999999", -6145},  // 99999999999 mod 2^32 = 1215752191
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextToInt(c.text), c.value) << "'" << c.text << "'";
}

// A site written into a temporary directory: each page holds an A link to
// each of the pages named for it, one per line.
class CheckRunTest : public ::testing::Test {
 protected:
  std::string Page(const std::string& name, const std::vector<std::string>& links = {}) {
    std::string html;
    for (const std::string& link : links)
      html += "<A HREF=" + link + ">\n";
    return dir.Write(name, html);
  }
  // Gives the path without creating the file, so it also serves for documents that are meant to be
  // missing.
  std::string Path(const std::string& name) const { return dir.Path(name); }

  // With the default arguments the run has no directory file at all. Nothing is reset here: a
  // second call works on the list as the first one left it, and its messages are added to those
  // already in the host.
  CheckTally Run(std::string_view directoryFilePath = {}, std::string_view directoryFileName = {}) {
    return RunCheck(list, host, dir.files, directoryFilePath, directoryFileName);
  }

  MemorySite dir;
  testing::FakeCheckHost host;
  DocumentList list;
};

// Links found in the first document are visited after all the documents that were added, while
// links found in a later one are visited directly behind it. In the first example A and B from F1
// wait until F3 is done, but C from F2 comes before F3. In the third, b1x follows b1 and precedes
// b2, and the same rule holds for a1y once a1, itself found in the first document, has its turn.
TEST_F(CheckRunTest, VisitsDepthFirstExceptBehindTheFirstDocument) {
  struct Example {
    Lines added;
    std::map<std::string, Lines> links;
    Lines order;
  } examples[] = {
      {{"F1", "F2", "F3"}, {{"F1", {"A", "B"}}, {"F2", {"C"}}}, {"F1", "F2", "C", "F3", "A", "B"}},
      {{"F1"}, {{"F1", {"A", "B"}}, {"A", {"D"}}}, {"F1", "A", "D", "B"}},
      {{"A", "B", "E"},
       {{"A", {"a1", "a2"}}, {"B", {"b1", "b2"}}, {"b1", {"b1x"}}, {"E", {"e1"}}, {"a1", {"a1y"}}},
       {"A", "B", "b1", "b1x", "b2", "E", "e1", "a1", "a1y", "a2"}},
  };
  for (const Example& example : examples) {
    MemorySite site;
    // The expected order names every page of the example once, so it also serves as the list of
    // files to write. A page with no entry in links becomes an empty file, which opens and adds
    // nothing.
    for (const std::string& name : example.order) {
      std::string html;
      auto found = example.links.find(name);
      if (found != example.links.end()) {
        for (const std::string& link : found->second)
          html += "<A HREF=" + link + ">\n";
      }
      site.Write(name, html);
    }
    // The list belongs to the fixture and still holds the entries of the previous example, whose
    // site is gone.
    EmptyDocumentList(list);
    for (const std::string& name : example.added) {
      AddDocument(list, site.Path(name), false, 0, 0, nullptr, true);
    }
    testing::FakeCheckHost host;
    // The links all open and the box for good links stays unchecked, so the result lines hold
    // nothing but the paths of the processed documents, in the order of their visits.
    host.Check({kBoxFollowLinks, kBoxProcessedFiles});
    RunCheck(list, host, site.files, {}, {});
    Lines expected;
    for (const std::string& name : example.order)
      expected.push_back(site.Path(name));
    EXPECT_EQ(host.resultLines, expected) << "first added: " << example.added[0];
    // The host hears of each document as it is started, counted already.
    std::vector<std::pair<std::string, Count>> started;
    // The size is read before the new pair is appended, so the first path is paired with 1, the
    // second with 2.
    for (const std::string& path : expected)
      started.emplace_back(path, Count(started.size() + 1));
    EXPECT_EQ(host.documentsStarted, started);
  }
}

// a1y is reached from a1 at depth 1 and so enters at depth 2; the later link from a2 changes
// nothing. Its own link back to A does not move A from 0 to 3, and the run ends because A is not
// entered again.
TEST_F(CheckRunTest, DepthOfADocumentIsThatOfItsFirstEntry) {
  AddDocument(list, Page("A", {"a1", "a2"}), false, 0, 0, nullptr, true);
  Page("a1", {"a1y"});
  Page("a2", {"a1y"});
  Page("a1y", {"A"});
  host.Check({kBoxFollowLinks});
  CheckTally tally = Run();
  // The map keeps one depth for each path, so a second entry with an equal depth would not show
  // here. The count of processed documents below covers that: four pages, four scans.
  std::map<std::string, Depth> depths;
  for (const DocumentEntry* e = list.head; e != nullptr; e = e->next)
    depths[e->path] = e->depth;
  EXPECT_EQ(depths, (std::map<std::string, Depth>{
                        {Path("A"), 0}, {Path("a1"), 1}, {Path("a2"), 1}, {Path("a1y"), 2}}));
  EXPECT_EQ(tally.deepestDepth, 2);
  EXPECT_EQ(tally.documentsProcessed, 4);
}

// Every option box reaches its option: one page, one box at a time.
TEST_F(CheckRunTest, EachBoxSetsItsOption) {
  // This is the only target on the page that exists. PIC.GIF reaches it only while names are
  // compared without regard to case.
  dir.Write("pic.gif", "");
  std::string page = dir.Write("page.htm",
                               "<A HREF=#top><A HREF=ftp:x><IMG SRC=pic.gif><IMG SRC=pic.gif>"
                               "<A HREF=gone.htm><A HREF=/root.htm><IMG SRC=PIC.GIF>");
  // All the tags stand on one line of the page, so the line number is 1 throughout. For example,
  // line("!", "gone.htm") gives "! ", the page's path and " (1): gone.htm".
  auto line = [&](const char* start, const char* link) {
    return std::string(start) + " " + page + " (1): " + link;
  };
  struct Case {
    int box;  // 0: none
    Lines lines;
  } cases[] = {
      {0, {line("!", "gone.htm")}},
      {kBoxUnchecked, {line(":", "ftp:x"), line("!", "gone.htm")}},
      {kBoxOk, {line("*", "pic.gif"), line("!", "gone.htm")}},
      {kBoxAlreadyChecked, {line("@", "pic.gif"), line("!", "gone.htm"), line("@", "PIC.GIF")}},
      {kBoxSameDocument, {line("#", "#top"), line("!", "gone.htm")}},
      {kBoxShowDepth, {line("0!", "gone.htm")}},
      {kBoxRootLinks, {line("!", "gone.htm"), line("!", "/root.htm")}},
      {kBoxCaseSensitive, {line("!", "gone.htm"), line("!", "PIC.GIF")}},
      {kBoxProcessedFiles, {page, line("!", "gone.htm")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    EmptyDocumentList(list);
    AddDocument(list, page, false, 0, 0, nullptr, true);
    // A new host has no boxes checked, which keeps the option of one case from leaking into the
    // next. The line for gone.htm appears in each case because broken links need no box to be
    // shown.
    testing::FakeCheckHost host;
    if (c.box != 0)
      host.Check({c.box});
    CheckTally tally = RunCheck(list, host, dir.files, {}, {});
    EXPECT_EQ(host.resultLines, c.lines);
    EXPECT_TRUE(host.messages.empty());
    // The page holds seven links, but /root.htm is left out of the total unless its box is
    // checked. Comparing case exactly does not change the total: PIC.GIF only moves from the
    // already checked links to the broken ones.
    EXPECT_EQ(tally.LinksFound(), c.box == kBoxRootLinks ? 7 : 6);
  }
}

// The limit is parsed as a 16-bit number, so "65535" becomes -1, and -1 means no limit. Text
// without digits gives 0, which lets only index be scanned. With "1", b.htm would lie at depth 2
// and is not scanned, though the link to it still counts as good.
TEST_F(CheckRunTest, DepthFieldLimitsFollowing) {
  // index -> a (twice) -> b
  std::string index = Page("index.htm", {"a.htm", "a.htm"});
  Page("a.htm", {"b.htm"});
  Page("b.htm");
  struct Case {
    const char* depthText;  // null: box 101 unchecked
    Count processed;
    Count ok;
    Count alreadyChecked;
    Depth deepest;
  } cases[] = {
      {nullptr, 3, 2, 1, 2}, {"-1", 3, 2, 1, 2}, {"65535", 3, 2, 1, 2}, {"1", 2, 2, 1, 1},
      {"", 1, 2, 0, 0},      {"x", 1, 2, 0, 0},  {"-2", 1, 2, 0, 0},
  };
  // When the limit keeps a.htm out, the second link to it counts as good again, not as already
  // checked: the rows for "", "x" and "-2" expect 2 and 0. In the row for "1", a.htm is entered,
  // so its second link is the one already checked, and the two good links are a.htm and b.htm.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depthText ? c.depthText : "(unchecked)");
    EmptyDocumentList(list);
    AddDocument(list, index, false, 0, 0, nullptr, true);
    testing::FakeCheckHost host;
    host.Check({kBoxFollowLinks});
    if (c.depthText != nullptr) {
      host.Check({kBoxDepthLimit});
      host.depthText = c.depthText;
    }
    CheckTally tally = RunCheck(list, host, dir.files, {}, {});
    EXPECT_EQ(tally.documentsProcessed, c.processed);
    EXPECT_EQ(tally.okCount, c.ok);
    EXPECT_EQ(tally.alreadyCheckedCount, c.alreadyChecked);
    EXPECT_EQ(tally.deepestDepth, c.deepest);
  }
}

TEST_F(CheckRunTest, EmptyListWithoutDirectoryFileOnlyInforms) {
  // The statistics box is checked to show that an empty list ends the run before any statistics:
  // the only message is the one about the missing input.
  host.Check({kBoxStatistics, kBoxProcessedFiles});
  CheckTally tally = Run();
  constexpr auto kText =
      "Nezadali jste žádné soubory ke zkontrolování. Můžete tak učinit kliknutím na tlačítko "
      "'Přidat soubor…'"_cp1250;
  EXPECT_EQ(host.messages, (std::vector<Message>{{Box::kInformation, std::string(kText.view())}}));
  EXPECT_TRUE(host.resultLines.empty());
  EXPECT_EQ(tally.documentsProcessed, 0);
  // A second run straight after finds the list empty again.
  Run();
  // The host was not cleared in between, so this is one message from each of the two runs.
  EXPECT_EQ(host.messages.size(), 2u);
}

TEST_F(CheckRunTest, EmptyListOffersTheDirectoryFile) {
  // The page has a broken link so that a scan leaves a visible line; without one, a run that was
  // declined and a run that found nothing wrong would look much the same.
  std::string directoryFile = Page("index.htm", {"gone.htm"});
  constexpr auto kQuestion =
      "Nezadali jste žádné soubory ke zkontrolování, zadali jste však soubor pro odkaz na adresář. "
      "Přejete si zkontrolovat soubor '"_cp1250;
  const Message question{Box::kYesNo, std::string(kQuestion.view()) + directoryFile + "'?"};

  host.Check({kBoxStatistics, kBoxProcessedFiles});
  Run(directoryFile, "index.htm");
  EXPECT_EQ(host.messages, std::vector<Message>{question});  // No: nothing else
  EXPECT_TRUE(host.resultLines.empty());

  // Only the messages need clearing, since the declined run is known to have left no result lines.
  // The queued answer then turns the same call into Yes.
  host.messages.clear();
  host.yesNoAnswers = {true};
  CheckTally tally = Run(directoryFile, "index.htm");
  EXPECT_EQ(host.resultLines, (Lines{directoryFile, "! " + directoryFile + " (1): gone.htm"}));
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0], question);
  EXPECT_EQ(host.messages[1].box, Box::kInformation);  // the statistics
  EXPECT_EQ(tally.documentsProcessed, 1);
  // The accepted file is entered like a document the user added, at depth 0, and stays in the list
  // after the run.
  EXPECT_EQ(list.head->depth, 0);
}

// The directory file would enter at depth 0, which is already beyond a limit of -3, so it is
// refused even after a Yes. The run still goes through to its statistics, which report 0
// documents. A limit of -1 would not do here, because it stands for no limit.
TEST_F(CheckRunTest, DirectoryFileRefusedByANegativeDepthLimit) {
  std::string directoryFile = Page("index.htm", {"gone.htm"});
  host.Check({kBoxFollowLinks, kBoxDepthLimit, kBoxStatistics});
  host.depthText = "-3";
  host.yesNoAnswers = {true};
  CheckTally tally = Run(directoryFile, "index.htm");
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(tally.documentsProcessed, 0);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_TRUE(host.messages[1].text.starts_with("prozkoumaných souborů: 0\n"_cp1250.view()));
}

// A listed document is counted and its path written before the outcome of opening it matters, so
// the missing one appears in both. Cancel gives up that document only; the next one is scanned as
// usual.
TEST_F(CheckRunTest, DocumentThatCannotBeOpenedIsCountedListedAndPassed) {
  std::string missing = Path("missing.htm");
  std::string page = Page("page.htm", {"gone.htm"});
  AddDocument(list, missing, false, 0, 0, nullptr, true);
  AddDocument(list, page, false, 0, 0, nullptr, true);
  host.Check({kBoxProcessedFiles});
  CheckTally tally = Run();  // the fake answers Cancel
  EXPECT_EQ(host.resultLines, (Lines{missing, page, "! " + page + " (1): gone.htm"}));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].box, Box::kRetryCancel);
  EXPECT_EQ(tally.documentsProcessed, 2);
}

// The disk is asked as little as the rules allow: each distinct target once
// by the open test, each document opened once for its scan, and the
// directory query once for each spelling of a path.
TEST_F(CheckRunTest, EachDistinctTargetIsAskedOnce) {
  // The sub link names a directory, and the file name passed to the run turns it into
  // sub/index.htm. That is why sub counts as a good link and adds a third document.
  std::string index = dir.Write("index.htm",
                                "<A HREF=a.htm><A HREF=./a.htm><A HREF=sub/../a.htm>"
                                "<A HREF=a.htm><IMG SRC=gone.gif><IMG SRC=gone.gif>"
                                "<A HREF=sub><A HREF=sub>");
  Page("a.htm", {"index.htm", "gone.gif", "a.htm"});
  dir.Write("sub/index.htm", "");
  AddDocument(list, index, false, 0, 0, nullptr, true);
  host.Check({kBoxFollowLinks});
  CheckTally tally = Run({}, "index.htm");
  EXPECT_EQ(tally.documentsProcessed, 3);
  EXPECT_EQ(tally.okCount, 2);
  EXPECT_EQ(tally.brokenCount, 1);
  // Five come from index.htm: three repeats of a.htm under its various spellings, the second
  // gone.gif and the second sub. Three come from a.htm, whose links all lead to targets already
  // seen, itself included.
  EXPECT_EQ(tally.alreadyCheckedCount, 8);
  const MemoryFileSystem& files = dir.files;
  // The open test takes the directory query just made of the same path:
  // gone.gif, found missing, is not asked again.
  for (const char* target : {"/site/a.htm", "/site/sub/index.htm"})
    EXPECT_EQ(files.CountOf(Call::kCanOpenForReading, target), 1u) << target;
  // The totals without a path catch calls for paths that the loops do not name. Here it confirms
  // that neither gone.gif nor index.htm went through the open test.
  EXPECT_EQ(files.CountOf(Call::kCanOpenForReading), 2u);
  for (const char* document : {"/site/index.htm", "/site/a.htm", "/site/sub/index.htm"})
    EXPECT_EQ(files.CountOf(Call::kOpenForReading, document), 1u) << document;
  EXPECT_EQ(files.CountOf(Call::kOpenForReading), 3u);
  // The directory query once per file, whatever the spelling ("./a.htm" and
  // "sub/../a.htm" are a.htm), and once whether sub is a real directory that
  // ".." may be folded over.
  for (const char* file : {"/site/a.htm", "/site/gone.gif", "/site/sub", "/site/index.htm"})
    EXPECT_EQ(files.CountOf(Call::kKindOf, file), 1u) << file;
  EXPECT_EQ(files.CountOf(Call::kKindOf, "/site/sub/."), 1u);
  // The four files above and "/site/sub/." make five, so no separate directory query was made for
  // /site/sub/index.htm.
  EXPECT_EQ(files.CountOf(Call::kKindOf), 5u);
  EXPECT_EQ(files.CountOf(Call::kKindOfEntry), 1u);
}

// A document that passed the open test and is gone when its turn comes is
// reported as one that cannot be opened; the run goes on, and on Retry it
// is scanned once it is back.
TEST_F(CheckRunTest, DocumentThatVanishesBetweenTheOpenTestAndItsScan) {
  for (bool retry : {false, true}) {
    SCOPED_TRACE(retry);
    MemorySite site;
    std::string index = site.Write("index.htm", "<A HREF=page.htm>\n<A HREF=other.htm>");
    site.Write("page.htm", "<A HREF=gone.htm>");
    site.Write("other.htm", "<A HREF=missing.htm>");
    // Removing the page right after its open test keeps the verdict good while the file is gone by
    // the time it is scanned. The hook has to act after the call, since removing the page earlier
    // would make the link itself broken.
    site.files.afterCall = [&](Call call, std::string_view path) {
      if (call == Call::kCanOpenForReading && path == "/site/page.htm")
        site.files.Remove(path);
    };
    testing::FakeCheckHost host;
    host.Check({kBoxFollowLinks, kBoxOk});
    host.retryAnswers = {retry};
    // The page is put back while the question is pending, so the second attempt to open it after
    // Retry finds it.
    host.beforeRetryAnswer = [&] { site.Write("page.htm", "<A HREF=gone.htm>"); };
    DocumentList list;
    AddDocument(list, index, false, 0, 0, nullptr, true);
    CheckTally tally = RunCheck(list, host, site.files, {}, {});
    constexpr auto kCannotOpen = "Nelze otevřít vstupní HTML soubor '/site/page.htm'."_cp1250;
    EXPECT_EQ(host.messages,
              (std::vector<Message>{{Box::kRetryCancel, std::string(kCannotOpen.view())}}));
    Lines expected = {"* " + index + " (1): page.htm", "* " + index + " (2): other.htm"};
    if (retry)
      expected.push_back("! /site/page.htm (1): gone.htm");
    expected.push_back("! /site/other.htm (1): missing.htm");
    EXPECT_EQ(host.resultLines, expected);
    // The count is the same for both answers: a document given up still counts, and one opened on
    // the second attempt counts once.
    EXPECT_EQ(tally.documentsProcessed, 3);
    EXPECT_EQ(site.files.CountOf(Call::kOpenForReading, "/site/page.htm"), retry ? 2u : 1u);
  }
}

// A file that the kernel makes up as it is read (a link that climbs to
// /proc/kmsg drains the kernel log when read) keeps the verdict of its open
// test, but is never read as a document.
TEST_F(CheckRunTest, DocumentOnAPseudoFileSystemIsNotRead) {
  // From /site/index.htm the ".." climbs to the root, so the target is /proc/kmsg. The result line
  // keeps the link as written, while the message shows the resolved path.
  std::string index = dir.Write("index.htm", "<A HREF=../proc/kmsg>");
  dir.files.AddPseudoFile("/proc/kmsg", "<A HREF=drained.htm>");
  AddDocument(list, index, false, 0, 0, nullptr, true);
  host.Check({kBoxFollowLinks, kBoxOk});
  CheckTally tally = Run();
  EXPECT_EQ(host.resultLines, Lines{"* " + index + " (1): ../proc/kmsg"});
  constexpr auto kCannotOpen = "Nelze otevřít vstupní HTML soubor '/proc/kmsg'."_cp1250;
  EXPECT_EQ(host.messages,
            (std::vector<Message>{{Box::kRetryCancel, std::string(kCannotOpen.view())}}));
  // The pseudo file contains a link of its own, so reading it as a document would raise this to 2.
  EXPECT_EQ(tally.LinksFound(), 1);
}

// The number before each mark is the depth of the document that holds the link, not that of its
// target: b.htm is found from a.htm and shown with 1. The paths of processed documents stand
// alone, without depth or mark.
TEST_F(CheckRunTest, WholeRunLinesAndStatistics) {
  std::string index = dir.Write("index.htm",
                                "<A HREF=\"#top\">\n<A HREF=\"mailto:x\">\n<A HREF=a.htm>\n"
                                "<A HREF=a.htm>\n<IMG SRC=gone.gif>");
  std::string a = Page("a.htm", {"index.htm", "b.htm"});
  std::string b = Page("b.htm");
  AddDocument(list, index, false, 0, 0, nullptr, true);
  host.Check({kBoxFollowLinks, kBoxStatistics, kBoxProcessedFiles, kBoxShowDepth, kBoxUnchecked,
              kBoxOk, kBoxAlreadyChecked, kBoxSameDocument});
  Run();
  EXPECT_EQ(host.resultLines, (Lines{
                                  index,
                                  "0# " + index + " (1): #top",
                                  "0: " + index + " (2): mailto:x",
                                  "0* " + index + " (3): a.htm",
                                  "0@ " + index + " (4): a.htm",
                                  "0! " + index + " (5): gone.gif",
                                  a,
                                  "1@ " + a + " (1): index.htm",
                                  "1* " + a + " (2): b.htm",
                                  b,
                              }));
  // The seven links are the five of index.htm and the two of a.htm, and the five kinds below add
  // up to them: 2 + 1 + 1 + 1 + 2. The depth of 2 is that of b.htm, which has no links and so no
  // line starting with 2.
  constexpr auto kStatistics =
      "prozkoumaných souborů: 3\n"
      "nalezených odkazů: 7\n"
      "maximální dosažená hloubka: 2\n"
      "\n"
      "Odkazy v pořádku (*): 2\n"
      "Vadné odkazy (!): 1\n"
      "Odkazy do téhož dokumentu (#): 1\n"
      "Nezkontrolované odkazy (:): 1\n"
      "Dříve zkontrolované odkazy (@): 2"_cp1250;
  EXPECT_EQ(host.messages,
            (std::vector<Message>{{Box::kInformation, std::string(kStatistics.view())}}));
}

// A page that a tag which is not followed met first (LINK, IMG, SCRIPT,
// FORM) is scanned all the same once an A, FRAME or AREA link reaches it,
// in the place where that link would have entered it. Each case is a site
// of a few pages; the lines are those of --show-all --show-depth
// --list-files, with the site's directory left out of the paths. A broken
// target, too, is recorded one level deeper than its document.
TEST(PromotionTest, PageMetFirstThroughATagNotFollowed) {
  // In the expected lines a promoted page shows up as "@" for the A, FRAME or AREA link and then,
  // further down, as a path of its own. In the first case LINK gives b.html its "*", the A link
  // gives "@", and b.html is scanned after a.html all the same. A page whose recorded path does
  // not open, such as x.html or B.HTML, gets the "@" but no scan.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> pages;  // the first ones added
    // Only this many pages from the front are put in the list; the others exist as files and have
    // to be reached through links.
    int added;
    const char* depthText;  // null: no limit
    bool caseSensitive;
    Lines lines;
    Count processed;
    Depth deepest;
  } cases[] = {
      {"the LINK of a page's head, then an A link",
       {{"a.html", "<link rel=next href=b.html><a href=b.html>b</a>"},
        {"b.html", "<a href=\"missing.html\">m</a>"}},
       1,
       nullptr,
       false,
       {"a.html", "0* a.html (1): b.html", "0@ a.html (1): b.html", "b.html",
        "1! b.html (1): missing.html"},
       2,
       2},
      {"an image that does not open is not scanned",
       {{"a.html", "<img src=x.html><a href=x.html>"}},
       1,
       nullptr,
       false,
       {"a.html", "0! a.html (1): x.html", "0@ a.html (1): x.html"},
       1,
       1},
      {"SCRIPT and FORM, then FRAME and AREA",
       {{"a.html",
         "<script src=s.html></script><form action=f.html>"
         "<frame src=s.html><area href=f.html>"},
        {"s.html", "<a href=gone1>"},
        {"f.html", "<a href=gone2>"}},
       1,
       nullptr,
       false,
       {"a.html", "0* a.html (1): s.html", "0* a.html (1): f.html", "0@ a.html (1): s.html",
        "0@ a.html (1): f.html", "s.html", "1! s.html (1): gone1", "f.html",
        "1! f.html (1): gone2"},
       3,
       2},
      {"the depth limit refuses the promotion",
       {{"index.html", "<a href=p.html><link href=q.html>"},
        {"p.html", "<a href=q.html>"},
        {"q.html", "<a href=missing.html>"}},
       1,
       "1",
       false,
       {"index.html", "0* index.html (1): p.html", "0* index.html (1): q.html", "p.html",
        "1@ p.html (1): q.html"},
       2,
       1},
      {"within the limit the same page is promoted",
       {{"index.html", "<a href=p.html><link href=q.html>"},
        {"p.html", "<a href=q.html>"},
        {"q.html", "<a href=missing.html>"}},
       1,
       "2",
       false,
       {"index.html", "0* index.html (1): p.html", "0* index.html (1): q.html", "p.html",
        "1@ p.html (1): q.html", "q.html", "2! q.html (1): missing.html"},
       3,
       2},
      {"the page lies before the document being scanned",
       {{"index.html", "<link href=q.html><a href=p.html>"},
        {"p.html", "<a href=q.html>"},
        {"q.html", "<a href=missing.html>"}},
       1,
       nullptr,
       false,
       {"index.html", "0* index.html (1): q.html", "0* index.html (1): p.html", "p.html",
        "1@ p.html (1): q.html", "q.html", "2! q.html (1): missing.html"},
       3,
       3},
      {"the pages lie after the insertion point, and are visited depth first",
       {{"A.html", "<link href=q.html><link href=r.html>"},
        {"B.html", "<a href=r.html><a href=q.html>"},
        {"r.html", "<a href=r1.html>"},
        {"r1.html", ""},
        {"q.html", ""}},
       2,
       nullptr,
       false,
       {"A.html", "0* A.html (1): q.html", "0* A.html (1): r.html", "B.html",
        "0@ B.html (1): r.html", "0@ B.html (1): q.html", "r.html", "1* r.html (1): r1.html",
        "r1.html", "q.html"},
       5,
       2},
      {"the later link differs in case; the page keeps its first path",
       {{"a.html", "<link href=b.html><a href=B.HTML>"}, {"b.html", "<a href=missing.html>"}},
       1,
       nullptr,
       false,
       {"a.html", "0* a.html (1): b.html", "0@ a.html (1): B.HTML", "b.html",
        "1! b.html (1): missing.html"},
       2,
       2},
      {"the first path differs in case and does not open",
       {{"a.html", "<link href=B.HTML><a href=b.html>"}, {"b.html", "<a href=missing.html>"}},
       1,
       nullptr,
       false,
       {"a.html", "0! a.html (1): B.HTML", "0@ a.html (1): b.html"},
       1,
       1},
      {"compared exactly, the two spellings are two targets",
       {{"a.html", "<link href=b.html><a href=B.HTML>"}, {"b.html", "<a href=missing.html>"}},
       1,
       nullptr,
       true,
       {"a.html", "0* a.html (1): b.html", "0! a.html (1): B.HTML"},
       1,
       1},
      // The entry of a target written with '\' holds '/' in its place: it
      // is promoted when the file of its own path opens, whatever the
      // written target gave.
      {"met first as written with a backslash, which does not open",
       {{"a.html", "<img src=d\\p.html><a href=d/p.html>"}, {"d/p.html", "<a href=missing.html>"}},
       1,
       nullptr,
       false,
       {"a.html", "0! a.html (1): d\\p.html", "0@ a.html (1): d/p.html", "d/p.html",
        "1! d/p.html (1): missing.html"},
       2,
       2},
      {"a file named with a backslash opens, the page recorded for it does not",
       {{"a.html", "<img src=d\\p.html><a href=d/p.html>"}, {"d\\p.html", "<a href=missing.html>"}},
       1,
       nullptr,
       false,
       {"a.html", "0* a.html (1): d\\p.html", "0@ a.html (1): d/p.html"},
       1,
       1},
      {"LINK, then A twice: scanned once",
       {{"a.html", "<link href=b.html><a href=b.html><a href=b.html>"},
        {"b.html", "<a href=missing.html>"}},
       1,
       nullptr,
       false,
       {"a.html", "0* a.html (1): b.html", "0@ a.html (1): b.html", "0@ a.html (1): b.html",
        "b.html", "1! b.html (1): missing.html"},
       2,
       2},
  };
  // With two pages added, the order of promotion becomes visible: A.html meets q before r through
  // LINK, but B.html links to r first, so r is scanned first, and r1 directly behind it, before q.
  // Where names are compared without regard to case, the page is opened under the path recorded
  // first, so the result depends on which spelling came first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySite site;
    for (const auto& [name, html] : c.pages)
      site.Write(name, html);
    DocumentList list;
    for (int i = 0; i < c.added; ++i)
      AddDocument(list, site.Path(c.pages[std::size_t(i)].first), false, 0, 0, nullptr, true);
    testing::FakeCheckHost host;
    host.Check({kBoxFollowLinks, kBoxProcessedFiles, kBoxShowDepth, kBoxUnchecked, kBoxOk,
                kBoxAlreadyChecked, kBoxSameDocument});
    if (c.depthText != nullptr) {
      host.Check({kBoxDepthLimit});
      host.depthText = c.depthText;
    }
    if (c.caseSensitive)
      host.Check({kBoxCaseSensitive});
    CheckTally tally = RunCheck(list, host, site.files, {}, {});
    // An empty name gives the directory part with its separator, which is what has to be cut for
    // "a.html" to remain.
    std::string prefix = site.Path("");
    Lines lines;
    for (std::string line : host.resultLines) {
      // The search starts again from the beginning after each cut and ends because every pass
      // makes the line shorter.
      for (std::size_t at; (at = line.find(prefix)) != std::string::npos;)
        line.erase(at, prefix.size());
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(tally.documentsProcessed, c.processed);
    // Links refused by the limit leave no trace here. The chain index, p, q, missing.html gives 3
    // without a limit, but 2 with a limit of 2, although q.html is scanned in both and reports
    // missing.html as broken.
    EXPECT_EQ(tally.deepestDepth, c.deepest);
  }
}

}  // namespace
}  // namespace zarvinek
