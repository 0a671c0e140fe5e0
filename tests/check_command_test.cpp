#include "cli/check_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/check_command_fixture.h"

namespace zarvinek {
namespace {

using Args = std::vector<std::string>;

// A small site in the test's working directory.
class CheckCommandTest : public testing::CheckCommandFixture {
 protected:
  // index.html has one link per line, so the line number alone tells them apart: a document, an
  // image, an anchor, a mail address and a directory. The last counts as broken unless
  // --directory-file is given, although sub/index.html exists. Changing these files shifts the
  // counts expected in many tests below.
  CheckCommandTest() {
    dir.Write("index.html",
              "<A HREF=\"page.html\">\n<IMG SRC=\"logo.png\">\n<A HREF=\"#top\">\n"
              "<A HREF=\"mailto:jana@example.cz\">\n<A HREF=\"sub/\">");
    dir.Write("page.html", "<A HREF=\"index.html\"><A HREF=\"missing.html\">");
    dir.Write("logo.png", "");
    dir.Write("sub/index.html", "<IMG SRC=\"../logo.png\">");
    dir.Write("clean.html", "<IMG SRC=logo.png>");
  }
};

TEST_F(CheckCommandTest, FollowShowAllStats) {
  EXPECT_EQ(Run({"--follow", "--show-all", "--stats", "index.html"}), kExitProblems);
  EXPECT_EQ(out.str(),
            "* index.html (1): page.html\n"
            "* index.html (2): logo.png\n"
            "# index.html (3): #top\n"
            ": index.html (4): mailto:jana@example.cz\n"
            "! index.html (5): sub/\n"
            "@ page.html (1): index.html\n"
            "! page.html (1): missing.html\n"
            "\n"
            "documents processed: 2\n"
            "links found: 7\n"
            "deepest depth reached: 2\n"  // missing.html, recorded at depth 2
            "\n"
            "Links that are ok (*): 2\n"
            "Broken links (!): 2\n"
            "Links into the same document (#): 1\n"
            "Links not checked (:): 1\n"
            "Links checked before (@): 1\n");
  EXPECT_EQ(err.str(), "");
}

// Depth 1 reads the documents that index.html links to, without --follow. With the directory file
// given, sub/ is no longer broken and its file is read in turn. The 1 before the marker is the
// depth of page.html, the document holding the link, not that of missing.html.
TEST_F(CheckCommandTest, DirectoryFileDepthAndListedFiles) {
  EXPECT_EQ(Run({"--depth", "1", "--directory-file", "sub/index.html", "--list-files",
                 "--show-depth", "index.html"}),
            kExitProblems);
  EXPECT_EQ(out.str(),
            "index.html\n"
            "page.html\n"
            "1! page.html (1): missing.html\n"
            "sub/index.html\n");
  EXPECT_EQ(err.str(), "");
}

// Without the second scan of b.html the broken link in it would go unseen
// and the run would exit 0.
TEST_F(CheckCommandTest, PageFirstMetThroughLinkIsCheckedWhenAnALinkFollows) {
  dir.Write("a.html", "<link rel=next href=b.html><a href=b.html>b</a>");
  dir.Write("b.html", "<a href=\"missing.html\">m</a>");
  EXPECT_EQ(Run({"--follow", "--show-all", "--list-files", "a.html"}), kExitProblems);
  EXPECT_EQ(out.str(),
            "a.html\n"
            "* a.html (1): b.html\n"
            "@ a.html (1): b.html\n"
            "b.html\n"
            "! b.html (1): missing.html\n");
  // Not followed, the page stays a recorded target.
  EXPECT_EQ(Run({"a.html"}), kExitClean);
  EXPECT_EQ(out.str(), "");
}

// Good links are printed only on request, so a run that finds nothing broken stays silent.
TEST_F(CheckCommandTest, CleanSiteExitsZero) {
  EXPECT_EQ(Run({"--follow", "clean.html"}), kExitClean);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "");
}

TEST_F(CheckCommandTest, DocumentThatCannotBeOpenedIsReportedAndTheRunGoesOn) {
  EXPECT_EQ(Run({"--list-files", "nosuch.html", "clean.html"}), kExitProblems);
  EXPECT_EQ(out.str(), "nosuch.html\nclean.html\n");
  EXPECT_EQ(err.str(), "zarvinek-check: cannot open the HTML document 'nosuch.html'\n");
}

// A directory is no document in the old rules: the message says what to
// give instead.
TEST_F(CheckCommandTest, DirectoryGivenAsFileNamesItsIndexFile) {
  dir.MakeDirectory("empty");
  dir.Write("other/start.htm", "");
  dir.Write("other/index.htm", "");
  const struct {
    Args args;
    std::string message;
  } kCases[] = {
      {{"sub"}, "'sub' is a directory, not a document: give its index file 'sub/index.html'"},
      {{"sub/"}, "'sub/' is a directory, not a document: give its index file 'sub/index.html'"},
      {{"other"}, "'other' is a directory, not a document: give its index file 'other/index.htm'"},
      {{"--directory-file", "x/start.htm", "other"},
       "'other' is a directory, not a document: give its index file 'other/start.htm'"},
      {{"empty"}, "'empty' is a directory, not a document: it holds no index file"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Run(c.args), kExitProblems) << c.message;
    EXPECT_TRUE(err.str().starts_with("zarvinek-check: " + c.message)) << err.str();
    EXPECT_NE(err.str().find("every page below it with --web\n"), std::string::npos) << err.str();
  }
}

// CI shows why a run failed: a starting document that cannot be opened
// is a record of the report, not only a message.
TEST_F(CheckCommandTest, UnopenedDocumentIsARecordOfTheReport) {
  EXPECT_EQ(Run({"--format", "json", "nosuch.html", "clean.html"}), kExitProblems);
  EXPECT_TRUE(out.str().starts_with(
      R"({"schema":1,"type":"error","error":"cannot open the HTML document 'nosuch.html'","document":"nosuch.html"})"
      "\n{\"type\":\"summary\","))
      << out.str();
  EXPECT_EQ(Run({"--format", "sarif", "nosuch.html", "clean.html"}), kExitProblems);
  EXPECT_NE(out.str().find(R"("ruleId": "unopened-document",
          "ruleIndex": 1,
          "level": "error",
          "message": {
            "text": "cannot open the HTML document 'nosuch.html'"
          },
          "locations": [
            {
              "physicalLocation": {
                "artifactLocation": {
                  "uri": "nosuch.html",)"),
            std::string::npos)
      << out.str();
}

// By default the two spellings count as one document and the second is dropped. With
// --case-sensitive the second is a document of its own, which cannot be opened, hence the other
// status.
TEST_F(CheckCommandTest, CaseSensitiveAlsoForTheFiles) {
  EXPECT_EQ(Run({"--list-files", "clean.html", "CLEAN.HTML"}), kExitClean);
  EXPECT_EQ(out.str(), "clean.html\n");
  EXPECT_EQ(Run({"--case-sensitive", "--list-files", "clean.html", "CLEAN.HTML"}), kExitProblems);
  EXPECT_EQ(out.str(), "clean.html\nCLEAN.HTML\n");
}

TEST_F(CheckCommandTest, NoFileGiven) {
  EXPECT_EQ(Run({"--stats"}), kExitTrouble);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "zarvinek-check: You have given no files to check: name them after the options.\n");

  EXPECT_EQ(Run({"--directory-file", "sub/index.html", "-o", "out.txt"}), kExitTrouble);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(err.str().starts_with(
      "zarvinek-check: You have given no files to check, but you have given a file for links to "
      "directories. Do you want to check the file 'sub/index.html'?\n"))
      << err.str();
  EXPECT_NE(err.str().find("--yes"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.txt")));

  EXPECT_EQ(Run({"--directory-file", "sub/index.html", "--yes", "--list-files", "--show-ok"}),
            kExitClean);
  EXPECT_EQ(out.str(), "sub/index.html\n* sub/index.html (1): ../logo.png\n");
}

TEST_F(CheckCommandTest, UsageErrors) {
  // An unknown option, two options that lack their value, and a flag given a value it does not
  // take. No list is empty, so args[0] below is valid.
  for (const Args& args : {Args{"--bogus", "index.html"}, Args{"index.html", "--depth"}, Args{"-o"},
                           Args{"--follow=1", "index.html"}}) {
    EXPECT_EQ(Run(args), kExitTrouble) << args[0];
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(err.str().starts_with("zarvinek-check: ")) << err.str();
    EXPECT_NE(err.str().find("--help"), std::string::npos) << err.str();
  }
}

// A line feed inside a link would forge a line of its own on the terminal
// or in a CI log, and an ESC would drive the terminal: on standard output
// and standard error they are escaped; the result file keeps every byte.
TEST_F(CheckCommandTest, ControlBytesReachOnlyTheResultFile) {
  dir.Write("multi.html", "<A HREF=\"a\n::error file=x::b.html\"><A HREF=index.html>");
  EXPECT_EQ(Run({"-o", "out.txt", "--show-all", "multi.html"}), kExitClean);
  EXPECT_EQ(out.str(),
            ": multi.html (2): a\\n::error file=x::b.html\n"
            "* multi.html (2): index.html\n");
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("out.txt")),
            ": multi.html (2): a\r\n::error file=x::b.html\r\n* multi.html (2): index.html\r\n");

  const std::string name = "h/esc\x1b[31m\tdel\x7f\r\x01.html";
  dir.Write(name, "<IMG SRC=\"x\x1b]0;title\x07.png\">");
  dir.Write("h/left\nover.png", "");
  EXPECT_EQ(Run({"-o", "out.txt", "--list-files", "--orphans", "h", name, "gone\n.html"}),
            kExitProblems);
  const std::string shown = "h/esc\\x1b[31m\tdel\\x7f\\r\\x01.html";
  EXPECT_EQ(out.str(), shown + "\n! " + shown + " (1): x\\x1b]0;title\\x07.png\n" +
                           "gone\\n.html\n"
                           "\n"
                           "Files below 'h' that the run never met: 1\n"
                           "h/left\\nover.png\n");
  EXPECT_EQ(err.str(), "zarvinek-check: cannot open the HTML document 'gone\\n.html'\n");
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("out.txt")),
            name + "\r\n! " + name + " (1): x\x1b]0;title\x07.png\r\ngone\r\n.html\r\n");

  EXPECT_EQ(Run({"--bogus\x1b[2J"}), kExitTrouble);
  EXPECT_TRUE(err.str().starts_with("zarvinek-check: unknown option '--bogus\\x1b[2J'\n"))
      << err.str();
}

// C1 controls (as UTF-8, and a lone CSI byte) and bidirectional overrides
// and isolates are escaped on the terminal as the control bytes are.
TEST_F(CheckCommandTest, C1AndBidiControlsReachOnlyTheResultFile) {
  const std::string name = "rtl\xe2\x80\xaelmth.html";
  dir.Write(name,
            "<IMG SRC=\"x\x9b"
            "2J\xc2\x9b"
            "31m\xe2\x81\xa6.png\">");
  EXPECT_EQ(Run({"-o", "out.txt", "--list-files", name, "gone\xe2\x80\xad.html"}), kExitProblems);
  const std::string shown = "rtl\\u202elmth.html";
  EXPECT_EQ(out.str(), shown + "\n! " + shown + " (1): x\\x9b2J\\u009b31m\\u2066.png\n" +
                           "gone\\u202d.html\n");
  EXPECT_EQ(err.str(), "zarvinek-check: cannot open the HTML document 'gone\\u202d.html'\n");
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("out.txt")), name + "\r\n! " + name +
                                                             " (1): x\x9b"
                                                             "2J\xc2\x9b"
                                                             "31m\xe2\x81\xa6.png\r\n" +
                                                             "gone\xe2\x80\xad.html\r\n");
}

// A password in a link is nobody's business but its writer's: standard
// output, standard error and the reports show "***" for it. The old
// program's result file keeps the bytes of the list, as its Save does;
// web mode's result file is masked too.
TEST_F(CheckCommandTest, PasswordsOfUrlsAreMaskedWhereverTheyAreShown) {
  dir.Write("index.html",
            "<A HREF=\"http://jana:heslo@example.org/\"><A HREF=\"//petr:tajne@cdn.example/\">");
  const std::string masked =
      ": index.html (1): http://jana:***@example.org/\n"
      ": index.html (1): //petr:***@cdn.example/\n";
  EXPECT_EQ(Run({"-o", "out.txt", "--show-unchecked", "index.html"}), kExitClean);
  EXPECT_EQ(out.str(), masked);
  EXPECT_NE(testing::ReadFileBytes(dir.Path("out.txt")).find("jana:heslo@"), std::string::npos);

  EXPECT_EQ(Run({"--web", "-o", "out.txt", "--show-unchecked", "index.html"}), kExitClean);
  EXPECT_EQ(out.str(),
            ": index.html (1): http://jana:***@example.org/  \u2014 external, not checked\n"
            ": index.html (1): //petr:***@cdn.example/  \u2014 external, not checked\n");
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("out.txt")),
            ": index.html (1): http://jana:***@example.org/\r\n"
            ": index.html (1): //petr:***@cdn.example/\r\n");

  for (const Args& args : {Args{"--format", "json", "--show-unchecked", "index.html"},
                           Args{"--web", "--format", "sarif", "--dump", "index.html"},
                           Args{"--web", "--format", "json", "--dump", "index.html"},
                           Args{"--web", "--dump", "index.html"},
                           Args{"--web", "index.html", "http://jana:heslo@example.org/"}}) {
    Run(args);
    for (const std::string& shown : {out.str(), err.str()}) {
      EXPECT_EQ(shown.find("heslo"), std::string::npos) << shown;
      EXPECT_EQ(shown.find("tajne"), std::string::npos) << shown;
    }
    EXPECT_NE((out.str() + err.str()).find("jana:***@"), std::string::npos) << out.str();
  }
}

TEST_F(CheckCommandTest, OutputFileThatCannotBeWritten) {
  dir.MakeDirectory("results");
  EXPECT_EQ(Run({"-o", "results", "index.html"}), kExitTrouble);
  EXPECT_EQ(out.str(), "");  // refused before the run
  EXPECT_TRUE(err.str().starts_with("zarvinek-check: 'results' cannot be created")) << err.str();
  EXPECT_EQ(Run({"-o", "no/such/dir/out.txt", "index.html"}), kExitTrouble);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(err.str().starts_with("zarvinek-check: 'no/such/dir/out.txt' cannot be created"))
      << err.str();

  // The skip ends the test here, but the expectations above have already been checked.
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  // /dev/full opens without trouble and fails only when written to, so this error shows up after
  // the run has produced its lines.
  EXPECT_EQ(Run({"--output=/dev/full", "index.html"}), kExitTrouble);
  EXPECT_NE(out.str(), "");  // the lines still reach standard output
  EXPECT_TRUE(err.str().starts_with("zarvinek-check: '/dev/full' cannot be written")) << err.str();
}

// The result file is one of the documents, however spelled: writing it
// would destroy the document. The run is refused, or stopped where a
// followed link reaches it, and the file stays as it was.
TEST_F(CheckCommandTest, ResultFileThatIsADocumentIsRefused) {
  const std::string page = testing::ReadFileBytes(dir.Path("page.html"));
  std::filesystem::create_symlink("page.html", dir.Path("link.html"));
  std::filesystem::create_hard_link(dir.Path("page.html"), dir.Path("hard.html"));
  const std::string before =
      " is the document 'page.html' of the run: nothing was checked or written\n";
  const struct {
    Args args;
    std::string message;
  } kCases[] = {
      {{"-o", "page.html", "page.html"}, "the result file 'page.html'" + before},
      {{"-o", "./sub/../page.html", "clean.html", "page.html"},
       "the result file './sub/../page.html'" + before},
      {{"-o", "link.html", "page.html"}, "the result file 'link.html'" + before},
      {{"-o", "hard.html", "page.html"}, "the result file 'hard.html'" + before},
      {{"--directory-file", "page.html", "--yes", "-o", "page.html"},
       "the result file 'page.html'" + before},
      {{"--follow", "-o", "page.html", "index.html"},
       "the result file 'page.html' is the document 'page.html' of the run: the run stopped "
       "there; the result file was not changed\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Run(c.args), kExitTrouble) << c.message;
    EXPECT_EQ(err.str(), "zarvinek-check: " + c.message);
    EXPECT_EQ(testing::ReadFileBytes(dir.Path("page.html")), page);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
  // Before the run nothing is written; a stopped run has written the lines
  // of the documents before.
  EXPECT_EQ(out.str(), "! index.html (5): sub/\n");
}

// A report of a run that stops at its result file still ends as its format
// wants, with the reason among its notifications.
TEST_F(CheckCommandTest, ReportOfARunStoppedAtItsResultFileIsWhole) {
  EXPECT_EQ(Run({"--follow", "--format", "sarif", "-o", "page.html", "index.html"}), kExitTrouble);
  EXPECT_TRUE(out.str().ends_with("  ]\n}\n")) << out.str();
  EXPECT_NE(out.str().find("\"executionSuccessful\": false"), std::string::npos);
  EXPECT_NE(out.str().find("the run stopped there"), std::string::npos);
  EXPECT_EQ(Run({"--follow", "--format", "json", "-o", "page.html", "index.html"}), kExitTrouble);
  EXPECT_TRUE(out.str().ends_with("\"alreadyCheckedCount\":0}}\n")) << out.str();
}

// The same in web mode, where the pages below a directory are met during
// the run.
TEST_F(CheckCommandTest, WebResultFileThatIsAPageIsRefused) {
  const std::string page = testing::ReadFileBytes(dir.Path("page.html"));
  EXPECT_EQ(Run({"--web", "-o", "./page.html", "page.html"}), kExitTrouble);
  EXPECT_EQ(err.str(),
            "zarvinek-check: the result file './page.html' is the document 'page.html' of the "
            "run: nothing was checked or written\n");
  EXPECT_EQ(Run({"--web", "-o", "page.html", "."}), kExitTrouble);
  // Met first as the target of a link, or as a document: refused either way.
  EXPECT_NE(err.str().find("the result file 'page.html' is "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("the run stopped there; the result file was not changed"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("page.html")), page);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// Standard output redirected into a document would be read back by the
// run; the result file that is the file of standard output would take the
// lines away from it.
TEST_F(CheckCommandTest, StandardOutputThatIsADocumentIsRefused) {
  dir.Write("out.txt", "old");
  for (const char* name : {"page.html", "out.txt"}) {
    struct stat file {};
    ASSERT_EQ(::stat(name, &file), 0);
    TerminalInfo terminal;
    terminal.outFile = {std::uint64_t(file.st_dev), std::uint64_t(file.st_ino)};
    EXPECT_EQ(RunCheckCommand(Args{"-o", "out.txt", "page.html"}, out, err, terminal),
              kExitTrouble);
  }
  EXPECT_EQ(err.str(),
            "zarvinek-check: standard output is the document 'page.html' of the run: nothing was "
            "checked or written\n"
            "zarvinek-check: the result file 'out.txt' is the file of standard output: nothing "
            "was checked\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("out.txt")), "old");
}

TEST_F(CheckCommandTest, StandardOutputThatFails) {
  // The bad bit makes each write to the stream fail. index.html has a broken link, yet trouble
  // with the output outranks kExitProblems.
  out.setstate(std::ios::badbit);
  EXPECT_EQ(RunCheckCommand(Args{"index.html"}, out, err), kExitTrouble);
  EXPECT_NE(err.str().find("standard output"), std::string::npos) << err.str();
}

TEST_F(CheckCommandTest, OrphanFilesComeBeforeTheStatistics) {
  EXPECT_EQ(Run({"--follow", "--stats", "--orphans", ".", "index.html"}), kExitProblems);
  EXPECT_EQ(out.str(),
            "! index.html (5): sub/\n"
            "! page.html (1): missing.html\n"
            "\n"
            "Files below '.' that the run never met: 2\n"
            "./clean.html\n"
            "./sub/index.html\n"
            "\n"
            "documents processed: 2\n"
            "links found: 7\n"
            "deepest depth reached: 2\n"
            "\n"
            "Links that are ok (*): 2\n"
            "Broken links (!): 2\n"
            "Links into the same document (#): 1\n"
            "Links not checked (:): 1\n"
            "Links checked before (@): 1\n");
  EXPECT_EQ(err.str(), "");
}

// The run meets only clean.html and logo.png, so three files are left over, and still the status
// is clean. The result file lies below the searched directory too, but the run made it itself.
TEST_F(CheckCommandTest, OrphanFilesLeaveTheExitStatus) {
  EXPECT_EQ(Run({"--orphans", ".", "-o", "out.txt", "clean.html"}), kExitClean);  // not out.txt
  EXPECT_EQ(out.str(),
            "\n"
            "Files below '.' that the run never met: 3\n"
            "./index.html\n"
            "./page.html\n"
            "./sub/index.html\n");
}

TEST_F(CheckCommandTest, FileOfStandardOutputIsNoOrphan) {
  dir.Write("report.sarif", "");
  struct stat file {};
  ASSERT_EQ(::stat("report.sarif", &file), 0);
  TerminalInfo terminal;
  // The file is known by device and inode, not by name, as a redirected standard output has no
  // name to compare. Without --follow page.html is met but not read, so its broken link is absent
  // below.
  terminal.outFile = {std::uint64_t(file.st_dev), std::uint64_t(file.st_ino)};
  EXPECT_EQ(RunCheckCommand(Args{"--orphans", ".", "index.html"}, out, err, terminal),
            kExitProblems);
  EXPECT_EQ(out.str(),
            "! index.html (5): sub/\n"
            "\n"
            "Files below '.' that the run never met: 2\n"
            "./clean.html\n"
            "./sub/index.html\n");  // not ./report.sarif
}

TEST_F(CheckCommandTest, JsonLinesForEveryVerdictKind) {
  EXPECT_EQ(Run({"--format", "json", "--follow", "--show-all", "--list-files", "--orphans", "sub",
                 "-o", "out.txt", "index.html"}),
            kExitProblems);
  EXPECT_EQ(out.str(),
            R"({"schema":1,"type":"processed","processed":"index.html"}
{"type":"verdict","marker":"*","document":"index.html","line":1,"link":"page.html","depth":0,"target":"page.html","column":10,"endColumn":19}
{"type":"verdict","marker":"*","document":"index.html","line":2,"link":"logo.png","depth":0,"target":"logo.png","column":11,"endColumn":19}
{"type":"verdict","marker":"#","document":"index.html","line":3,"link":"#top","depth":0,"column":10,"endColumn":14}
{"type":"verdict","marker":":","document":"index.html","line":4,"link":"mailto:jana@example.cz","depth":0,"column":10,"endColumn":32}
{"type":"verdict","marker":"!","document":"index.html","line":5,"link":"sub/","depth":0,"target":"sub/","column":10,"endColumn":14}
{"type":"processed","processed":"page.html"}
{"type":"verdict","marker":"@","document":"page.html","line":1,"link":"index.html","depth":1,"target":"index.html","column":10,"endColumn":20}
{"type":"verdict","marker":"!","document":"page.html","line":1,"link":"missing.html","depth":1,"target":"missing.html","column":31,"endColumn":43}
{"type":"orphan","orphan":"sub/index.html"}
{"type":"summary","brokenLinks":2,"brokenTargets":2,"pagesWithBrokenLinks":2}
{"type":"statistics","statistics":{"documentsProcessed":2,"linksFound":7,"deepestDepth":2,"okCount":2,"brokenCount":2,"sameDocumentCount":1,"uncheckedCount":1,"alreadyCheckedCount":1,"orphanFiles":1}}
)");
  EXPECT_EQ(err.str(), "");
  // The result file keeps its text lines.
  EXPECT_TRUE(
      testing::ReadFileBytes(dir.Path("out.txt")).starts_with("index.html\r\n* index.html"));
}

TEST_F(CheckCommandTest, JsonOnlyListsWhatTheDisplayFlagsList) {
  dir.Write("case.html", "<A HREF=\"Logo.PNG\"><A HREF=\"#x\"><A HREF=\"caf\xe9.html\">");
  EXPECT_EQ(Run({"--format=json", "--stats", "case.html"}), kExitProblems);
  EXPECT_EQ(
      out.str(),
      R"({"schema":1,"type":"verdict","marker":"!","document":"case.html","line":1,"link":"Logo.PNG","depth":0,"target":"Logo.PNG","hint":"logo.png","column":10,"endColumn":18}
{"type":"verdict","marker":"!","document":"case.html","line":1,"link":"caf\udce9.html","depth":0,"target":"caf\udce9.html","column":42,"endColumn":51}
{"type":"summary","brokenLinks":2,"brokenTargets":2,"pagesWithBrokenLinks":1}
{"type":"statistics","statistics":{"documentsProcessed":1,"linksFound":3,"deepestDepth":1,"okCount":0,"brokenCount":2,"sameDocumentCount":1,"uncheckedCount":0,"alreadyCheckedCount":0}}
)");
}

TEST_F(CheckCommandTest, MessagesOfTheRunAlsoReachTheSarifLog) {
  EXPECT_EQ(Run({"--format", "sarif", "nosuch.html", "clean.html"}), kExitProblems);
  EXPECT_EQ(err.str(), "zarvinek-check: cannot open the HTML document 'nosuch.html'\n");
  EXPECT_NE(out.str().find("\"executionSuccessful\": false"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\"text\": \"cannot open the HTML document 'nosuch.html'\""),
            std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("orphan-file"), std::string::npos);  // no rule unless asked for
}

TEST_F(CheckCommandTest, BadFormatOrOrphansDirectory) {
  EXPECT_EQ(Run({"--format", "xml", "index.html"}), kExitTrouble);
  EXPECT_EQ(err.str(),
            "zarvinek-check: unknown format 'xml': use text, json, sarif, github, markdown, junit "
            "or html\n"
            "Try 'zarvinek-check --help' for more information.\n");
  for (const char* directory : {"nosuch", "index.html"}) {
    EXPECT_EQ(Run({"--orphans", directory, "index.html"}), kExitTrouble);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              "zarvinek-check: --orphans: '" + std::string(directory) + "' is not a directory\n");
  }
}

TEST_F(CheckCommandTest, HelpAndVersion) {
  EXPECT_EQ(Run({"--help"}), kExitClean);
  EXPECT_TRUE(out.str().starts_with("Usage: zarvinek-check [OPTION]... FILE...\n"));
  // The options in their groups, each once; the boxes are the manual's.
  const std::string help = out.str();
  std::size_t at = 0;
  for (const char* group :
       {"\nWhat to check:\n", "\nWhat to list:\n", "\nWeb mode:\n",
        "\nExternal links (with --web):\n", "\nReports:\n", "\nConfiguration:\n"}) {
    at = help.find(group, at);
    EXPECT_NE(at, std::string::npos) << group;
  }
  for (const char* option :
       {"  --follow ", "  --web ", "  --summary WHEN", "  -o, --output FILE"}) {
    std::size_t first = help.find(option);
    EXPECT_NE(first, std::string::npos) << option;
    EXPECT_EQ(help.find(option, first + 1), std::string::npos) << option;
  }
  EXPECT_EQ(help.find("Other options:"), std::string::npos);
  EXPECT_EQ(help.find("[box"), std::string::npos);
  EXPECT_EQ(Run({"--version"}), kExitClean);
  EXPECT_TRUE(out.str().starts_with("zarvinek-check "));
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace zarvinek
