// Web runs with worker threads reading pages ahead (--web --jobs N) against
// the run on one thread: the result lines, the messages, the result file,
// the reports and the exit status are the same, byte for byte, for every
// option set, on sites whose links take the paths a web run can take
// (fragments into pages read later and never, <base href>, srcset, meta
// refresh, directories and their index files, excluded pages, pages that
// do not open, a page in UTF-16).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "engine/web/page_look_ahead.h"
#include "engine/web/web_run.h"
#include "platform/posix_file_system.h"
#include "tests/jobs_comparison.h"
#include "tests/site_generator.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

constexpr int kFolders = 6;
constexpr int kPagesPerFolder = 30;
constexpr int kPages = kFolders * kPagesPerFolder;

std::string PageName(int page) {
  page = (page % kPages + kPages) % kPages;
  return "d" + std::to_string(page / kPagesPerFolder) + "/p" +
         std::to_string(page % kPagesPerFolder) + ".html";
}

// One page of the site: links ahead, behind and across folders, most with
// fragments that the target has or lacks.
std::string WebPage(int page) {
  auto to = [](int target) { return "../" + PageName(target); };
  const int folder = page / kPagesPerFolder;
  std::string html = "<!DOCTYPE html><html><head><title>page</title>\n";
  if (page % 9 == 4)
    html += "<base href=\"../d" + std::to_string((folder + 2) % kFolders) + "/\">\n";
  html += "<link rel=stylesheet href=\"../style.css\"></head><body id=\"top-of-page\">\n";
  html += "<h2 id=\"s" + std::to_string(page) + "\">section</h2> <a name=\"n" +
          std::to_string(page % 4) + "\"></a>\n";
  html += "<a href=\"#s" + std::to_string(page) + "\">here</a> <a href=\"#nowhere\">not here</a>\n";
  html += "<a href=\"" + to(page + 1) + "\">next</a>\n";
  html += "<a href=\"" + to(page * 7 + 3) + "#s" + std::to_string((page * 7 + 3) % kPages) +
          "\">there</a>\n";
  html += "<a href=\"" + to(page * 11 + 5) + "#n" + std::to_string(page % 5) + "\">maybe</a>\n";
  html += "<img src=\"../logo.png\" srcset=\"../logo.png 1x, missing-" + std::to_string(page) +
          ".png 2x\">\n";
  // Read only for its anchors (not followed), and missing pages.
  html += "<link rel=next href=\"" + to(page + 13) + "#s" + std::to_string((page + 13) % kPages) +
          "\">\n";
  html += "<a href=\"missing-" + std::to_string(page % 3) + ".html#x\">broken</a>\n";
  html += "<a href=\"../d" + std::to_string((folder + 1) % kFolders) + "/\">folder</a>\n";
  html += "<a href=\"../d" + std::to_string(folder) + "\">this folder</a>\n";
  if (page % 5 == 2) {
    html += "<iframe src=\"" + to(page + 17) + "\"></iframe>\n";
    html += "<a href=\"/" + PageName(page + 2) + "#top\">root</a>\n";
    html += "<a href=\"https://example.org/" + std::to_string(page) + "\">out</a>\n";
  }
  if (page % 7 == 3)
    html += "<meta http-equiv=refresh content=\"0; url=" + to(page + 3) + "\">\n";
  if (page % 8 == 6)
    html += "<a href=\"../private/secret.html\">private</a>\n";
  html += "<a href=\"?query#s" + std::to_string(page) + "\">itself</a>\n";
  html += "</body></html>\n";
  return html;
}

// The site under `dir`/site: d1 and d3 have index pages; private/ is
// excluded in some option sets; d4/p0.html is in UTF-16; d5/p1.html is a
// directory.
void WriteWebSite(const testing::TempDir& dir) {
  std::string index = "<html><body>\n";
  for (int folder = 0; folder < kFolders; ++folder)
    index += "<a href=\"" + PageName(folder * kPagesPerFolder) + "#top\">folder</a>\n";
  index += "<a href=\"d1/\">d1</a> <a href=\"nothing.html\">none</a>\n</body></html>\n";
  dir.Write("site/index.html", index);
  dir.Write("site/logo.png", "PNG");
  dir.Write("site/style.css", "body {}");
  dir.Write("site/d1/index.html", "<a href=\"p0.html#s30\" id=i>first</a> <a href=\"../d3/\">");
  dir.Write("site/d3/index.htm", "<a href=\"p1.html#nothing\">first</a>");
  dir.Write("site/private/secret.html", "<a href=\"../nowhere.html\">");
  for (int page = 0; page < kPages; ++page)
    dir.Write("site/" + PageName(page), WebPage(page));
  std::string utf16 = "\xFF\xFE";
  for (char c : WebPage(4 * kPagesPerFolder)) {
    utf16 += c;
    utf16 += '\0';
  }
  dir.Write("site/" + PageName(4 * kPagesPerFolder), utf16);
  const std::filesystem::path notAPage = dir.path() / "site" / PageName(5 * kPagesPerFolder + 1);
  std::filesystem::remove(notAPage);
  std::filesystem::create_directory(notAPage);
}

// The web run of `args`, the same with every number of threads; the run on
// one thread writes something.
void ExpectSameWebRunAsOneThread(std::vector<std::string> args, const testing::TempDir& dir) {
  args.insert(args.begin(), "--web");
  const testing::JobsRun one = testing::ExpectSameAsOneThread(args, dir);
  EXPECT_FALSE(one.out.empty() && one.resultFile.empty()) << args.back();
}

const std::vector<std::vector<std::string>>& OptionSets() {
  static const std::vector<std::vector<std::string>> sets = {
      {"--follow", "--show-all", "--stats", "site/index.html"},
      {"--follow", "--show-all", "--stats", "--list-files", "--no-fragments", "site/index.html"},
      {"--follow", "--fragments-are-errors", "--stats", "site/index.html"},
      {"--depth", "0", "--show-all", "--stats", "site/index.html"},
      {"--depth", "1", "--show-all", "--stats", "--list-files", "site/index.html"},
      {"--depth", "3", "--show-all", "--stats", "site/index.html"},
      {"--follow", "--root-dir", "site", "--index-file", "index.htm", "--show-all", "--stats",
       "site/index.html"},
      {"--follow", "--exclude", "missing|example", "--exclude-path", "private|d2/p1[0-9]",
       "--show-all", "--stats", "site/index.html"},
      {"--follow", "--format", "json", "--show-all", "site/index.html"},
      {"--follow", "--format", "sarif", "site/index.html"},
      {"--follow", "--dump", "site/index.html"},
      // A directory stands for its pages; several FILEs, one of them twice
      // in another spelling, one missing.
      {"--show-all", "--stats", "--list-files", "site"},
      {"--follow", "--show-all", "--stats", "site/d2/p5.html", "site/d0/p0.html",
       "site/./d0/p0.html", "site/missing.html", "site/d3", "site/d4/p1.html"},
  };
  return sets;
}

class PageLookAheadTest : public ::testing::Test {
 protected:
  PageLookAheadTest() : cwd_(dir_.path()) { WriteWebSite(dir_); }

  testing::TempDir dir_;
  testing::ScopedWorkingDirectory cwd_;
};

TEST_F(PageLookAheadTest, WebSiteGivesTheSameRunOnEveryJobCount) {
  for (const std::vector<std::string>& options : OptionSets())
    ExpectSameWebRunAsOneThread(options, dir_);
}

// Workers judged after a few pages stop in the middle of the run, and the
// run goes on alone.
TEST_F(PageLookAheadTest, WorkersThatStopInTheMiddleOfTheRunChangeNothing) {
  for (std::size_t pages : {1, 7, 60}) {
    web::SetPagesToJudgeWorkersByForTesting(pages);
    ExpectSameWebRunAsOneThread({"--follow", "--show-all", "--stats", "site/index.html"}, dir_);
    ExpectSameWebRunAsOneThread({"--depth", "2", "--show-all", "--no-fragments", "site/index.html"},
                                dir_);
  }
  web::SetPagesToJudgeWorkersByForTesting(1024);
}

// With the default jobs the workers start between two pages, when the run
// finds room for them.
TEST_F(PageLookAheadTest, WorkersThatStartInTheMiddleOfTheRunChangeNothing) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--web", "--follow", "--show-all", "--stats", "--list-files",
                                 "site/index.html"},
        std::vector<std::string>{"--web", "--depth", "2", "--show-all", "--no-fragments",
                                 "site/index.html"}})
    testing::ExpectSameWhenWorkersStartMidway(options, dir_);
}

// A small site must not pay for threads it gives no work: a worker is
// started for a page that no idle or starting worker takes, and no more
// than the run may have.
TEST(PageLookAheadStartTest, WorkersStartOnlyForPagesThatNoWorkerTakes) {
  testing::TempDir dir;
  for (const char* name : {"a.html", "b.html", "c.html"})
    dir.Write(name, "<p>no links</p>");
  PosixFileSystem files;
  const std::size_t before = testing::ThreadsOfThisProcess();
  {
    web::PageLookAhead lookAhead(files, web::PageLookAheadOptions(), 8);
    EXPECT_EQ(lookAhead.workers(), 8u);
    EXPECT_EQ(testing::ThreadsOfThisProcess(), before) << "nothing named yet";
    lookAhead.Request(dir.Path("a.html"), 1);
    EXPECT_EQ(testing::ThreadsOfThisProcess(), before + 1) << "one for the page";
  }
  {
    web::PageLookAhead lookAhead(files, web::PageLookAheadOptions(), 1);
    const std::string b = dir.Path("b.html"), c = dir.Path("c.html");
    lookAhead.Request(dir.Path("a.html"), 1);
    lookAhead.Expect({{b, 1}, {c, 1}});
    EXPECT_EQ(testing::ThreadsOfThisProcess(), before + 1) << "no more than the run may have";
  }
  EXPECT_EQ(testing::ThreadsOfThisProcess(), before);
}

TEST(PageLookAheadSiteTest, ChainAndWideTreeGiveTheSameRun) {
  for (testing::SiteShape shape : {testing::SiteShape::kChain, testing::SiteShape::kWideTree}) {
    testing::TempDir dir;
    testing::ScopedWorkingDirectory cwd(dir.path());
    testing::WriteSite("site", shape, 3000);
    ExpectSameWebRunAsOneThread({"--follow", "--show-all", "--stats", "site/index.htm"}, dir);
    ExpectSameWebRunAsOneThread({"--depth", "40", "--show-all", "--stats", "site/index.htm"}, dir);
  }
}

// Files that change while the run goes on, at the moment the run writes
// the result line of a.html, the page before b.html: by then the workers
// have read b.html (and e.html, which a fragment in b.html names) and
// tested its targets, and the run still reads each page and tests each
// target as it stands when it comes to it, as the run on one thread does.
TEST(PageLookAheadChangeTest, PagesThatChangeDuringTheRunAreReadWhenTheRunComesToThem) {
  struct Case {
    const char* name;
    std::function<void(const testing::TempDir&)> change;
  } cases[] = {
      {"page rewritten",
       [](const testing::TempDir& dir) { dir.Write("b.html", "<a href=\"rewritten.html\">"); }},
      {"page removed", [](const testing::TempDir&) { std::filesystem::remove("b.html"); }},
      {"page replaced",
       [](const testing::TempDir& dir) {
         dir.Write("new.html", "<a href=\"replaced.html\" id=part>");
         std::filesystem::rename("new.html", "b.html");
       }},
      {"anchor removed",
       [](const testing::TempDir& dir) { dir.Write("e.html", "<a href=\"a.html\">"); }},
      {"target removed", [](const testing::TempDir&) { std::filesystem::remove("c.png"); }},
      {"target became a directory",
       [](const testing::TempDir& dir) {
         std::filesystem::remove("c.png");
         dir.MakeDirectory("c.png");
       }},
      {"target made", [](const testing::TempDir& dir) { dir.Write("gone.html", "late"); }},
      {"page became a directory",
       [](const testing::TempDir& dir) {
         std::filesystem::remove("e.html");
         dir.MakeDirectory("e.html");
       }},
  };
  for (const Case& c : cases) {
    std::string first;
    for (const char* jobs : {"1", "4"}) {
      testing::TempDir dir;
      testing::ScopedWorkingDirectory cwd(dir.path());
      dir.Write("index.html", "<a href=\"hub.html\">");
      dir.Write("hub.html", "<a href=\"a.html\">\n<a href=\"b.html\">\n<a href=\"d.html\">\n");
      dir.Write("a.html", "<a href=\"index.html\">");
      dir.Write("b.html", "<p id=part><img src=\"c.png\"><a href=\"e.html#place\">");
      dir.Write("c.png", "PNG");
      dir.Write("d.html", "<a href=\"gone.html\">");
      dir.Write("e.html", "<a href=\"a.html\" id=place>");
      std::string run = testing::RunChangingFilesAtLine(
          {"--web", "--jobs", jobs, "--follow", "--show-all", "index.html"},
          "* a.html (1): index.html", [&] { c.change(dir); });
      if (first.empty())
        first = run;
      else
        EXPECT_EQ(run, first) << c.name;
    }
  }
}

}  // namespace
}  // namespace zarvinek
