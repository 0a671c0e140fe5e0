// Runs with worker threads reading ahead (--jobs N) against the run on one
// thread: the result lines, the messages, the result file and the exit
// status are the same, byte for byte, for every option set, on sites whose
// links take every path the walk can take (promotion, depth limits, case,
// directories, '..', broken targets, documents that do not open).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/check_command.h"
#include "engine/check_run.h"
#include "engine/look_ahead.h"
#include "engine/option_boxes.h"
#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "tests/jobs_comparison.h"
#include "tests/memory_site.h"
#include "tests/site_generator.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

using testing::ExpectSameAsOneThread;
using testing::RunWithJobs;

constexpr int kFolders = 8;
constexpr int kPagesPerFolder = 40;
constexpr int kPages = kFolders * kPagesPerFolder;

std::string PageName(int page) {
  std::string name = "p" + std::to_string(page % kPagesPerFolder) + ".html";
  return "d" + std::to_string(page / kPagesPerFolder) + "/" + name;
}

// One page of the mixed site: links to pages ahead, behind and in other
// folders, spelt in the ways that resolve to one file or to none.
std::string MixedPage(int page, const std::string& absoluteRoot) {
  auto to = [](int target) { return "../" + PageName((target % kPages + kPages) % kPages); };
  const int folder = page / kPagesPerFolder;
  std::string html = "<html><head><title>page</title>\n";
  // Not followed: a page first met here is promoted when an A reaches it.
  html += "<link rel=\"next\" href=\"" + to(page + 2) + "\">\n";
  html += "<link rel=\"stylesheet\" href=\"../style.css\">\n</head><body>\n";
  html += "<a href=\"#top\">top</a> <a href=\"mailto:someone@example.org\">mail</a>\n";
  html += "<a href=\"" + to(page + 1) + "\">next</a>\n";
  html += "<a href=\"" + to(page * 7 + 3) + "?from=" + std::to_string(page) + "#part\">x</a>\n";
  html += "<a href=\"" + to(page * 13 + 5) + "\">y</a>\n";
  html += "<img src=\"../logo.png\"> <img src=\"missing-" + std::to_string(page) + ".png\">\n";
  html += "<a href=\"missing-" + std::to_string(page % 5) + ".html\">broken</a>\n";
  // Directories: one with its directory file, the others without.
  html += "<a href=\"../d" + std::to_string((folder + 1) % kFolders) + "/\">folder</a>\n";
  html += "<a href=\"../d" + std::to_string(folder) + "\">this folder</a>\n";
  if (page % 3 == 0) {
    std::string upper = to(page + 4);
    for (char& c : upper)
      c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    html += "<a href=\"" + upper + "\">shouting</a>\n";
  }
  if (page % 4 == 1) {
    std::string backslashed = to(page + 6);
    for (char& c : backslashed)
      c = c == '/' ? '\\' : c;
    html += "<frame src=\"" + backslashed + "\">\n";
  }
  if (page % 5 == 2) {
    html += "<map><area href=\"./../" + PageName((page + 9) % kPages) + "\"></map>\n";
    html += "<a href=\"nowhere/../" + std::to_string(page) + ".html\">gone</a>\n";
    html += "<a href=\"p1.html/..\">odd</a> <a href=\"\">empty</a>\n";
  }
  if (page % 7 == 3)
    html += "<a href=\"" + absoluteRoot + "/" + PageName((page + 11) % kPages) + "\">root</a>\n";
  if (page % 11 == 4)
    html += "<script src=\"../" + PageName((page + 17) % kPages) + "\"></script>\n";
  html += "<a name=\"top\" href=\"../d0/../d1/./" + PageName(kPagesPerFolder + page % 9).substr(3) +
          "\">dots</a>\n";
  html += "</body></html>\n";
  return html;
}

// The mixed site under `dir`: its index links to the first page of each
// folder; d1 has a directory file, index.htm.
void WriteMixedSite(const testing::TempDir& dir) {
  std::string absoluteRoot = dir.Path("site");
  std::string index = "<html><body>\n";
  for (int folder = 0; folder < kFolders; ++folder)
    index += "<a href=\"" + PageName(folder * kPagesPerFolder) + "\">folder</a>\n";
  index += "<a href=\"d0/\">d0</a> <a href=\"nothing.html\">none</a>\n</body></html>\n";
  dir.Write("site/index.html", index);
  dir.Write("site/logo.png", "PNG");
  dir.Write("site/style.css", "body {}");
  dir.Write("site/d1/index.htm", "<a href=\"p0.html\">first</a> <a href=\"../d2/\">next</a>");
  for (int page = 0; page < kPages; ++page)
    dir.Write("site/" + PageName(page), MixedPage(page, absoluteRoot));
}

TEST(LookAheadTest, MixedSiteGivesTheSameRunOnEveryJobCount) {
  testing::TempDir dir;
  testing::ScopedWorkingDirectory cwd(dir.path());
  WriteMixedSite(dir);
  const std::vector<std::vector<std::string>> optionSets = {
      {"--follow", "--show-all", "--stats", "site/index.html"},
      {"--follow", "--show-all", "--show-depth", "--list-files", "site/index.html"},
      {"--depth", "0", "--show-all", "--stats", "site/index.html"},
      {"--depth", "1", "--show-all", "--stats", "site/index.html"},
      {"--depth", "3", "--show-all", "--show-depth", "--stats", "site/index.html"},
      {"--depth", "12", "--stats", "--list-files", "site/index.html"},
      {"--follow", "--case-sensitive", "--show-all", "--stats", "site/index.html"},
      {"--follow", "--root-links", "--directory-file", "site/d1/index.htm", "--show-all", "--stats",
       "site/index.html"},
      {"--follow", "--format", "json", "--show-all", "site/index.html"},
      {"--follow", "--format", "sarif", "--show-all", "--stats", "site/index.html"},
      {"--follow", "--orphans", "site", "--stats", "site/index.html"},
      // Several FILEs, one of them twice in another spelling, one missing
      // and one a directory; without --follow only they are read.
      {"--show-all", "--stats", "site/d2/p5.html", "site/d0/p0.html", "site/D0/P0.HTML",
       "site/missing.html", "site/d3", "site/d4/p1.html"},
      {"--follow", "--show-all", "--stats", "site/d5/p7.html", "site/missing.html",
       "site/d3/p0.html"},
  };
  for (const std::vector<std::string>& options : optionSets)
    ExpectSameAsOneThread(options, dir);
}

// Sites of awkward spellings (directories named with dots, targets met
// under other spellings and through tags that are not followed, paths that
// grow past what the kernel takes): the workers resolve and test what the
// walk would. One test a seed: a site of a long chain takes seconds under
// the sanitizers.
class LookAheadAwkwardSiteTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(LookAheadAwkwardSiteTest, GivesTheSameRunOnEveryJobCount) {
  testing::TempDir dir;
  testing::ScopedWorkingDirectory cwd(dir.path());
  ExpectSameAsOneThread(testing::WriteAwkwardSite(dir.path().string(), GetParam()), dir);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LookAheadAwkwardSiteTest, ::testing::Range(1u, 9u));

// On a site that grows beyond what the workers keep tables for, they stop
// in the middle of the run and the walk goes on alone.
TEST(LookAheadTest, WorkersThatStopInTheMiddleOfTheRunChangeNothing) {
  testing::TempDir dir;
  testing::ScopedWorkingDirectory cwd(dir.path());
  WriteMixedSite(dir);
  for (std::size_t entries : {1, 60, 400}) {
    SetMostEntriesWithWorkersForTesting(entries);
    ExpectSameAsOneThread({"--follow", "--show-all", "--show-depth", "--stats", "site/index.html"},
                          dir);
    ExpectSameAsOneThread({"--depth", "4", "--show-all", "--stats", "site/index.html"}, dir);
  }
  SetMostEntriesWithWorkersForTesting(150'000);
}

// With the default jobs the workers start between two documents, when the
// run finds room for them.
TEST(LookAheadTest, WorkersThatStartInTheMiddleOfTheRunChangeNothing) {
  testing::TempDir dir;
  testing::ScopedWorkingDirectory cwd(dir.path());
  WriteMixedSite(dir);
  testing::ExpectSameWhenWorkersStartMidway(
      {"--follow", "--show-all", "--show-depth", "--stats", "--list-files", "site/index.html"},
      dir);
  testing::ExpectSameWhenWorkersStartMidway({"--depth", "4", "--show-all", "site/index.html"}, dir);
}

// The workers key their tables by a hash of the path; paths of one hash
// must still be told apart: a scan is the walk's only for its own path
// (d5/a0.html is d0/p0.html under another name, in another folder, so its
// links lead elsewhere), and an open test counts only for the same file.
TEST(LookAheadTest, PathsOfOneHashAreToldApart) {
  testing::TempDir dir;
  testing::ScopedWorkingDirectory cwd(dir.path());
  WriteMixedSite(dir);
  std::filesystem::create_hard_link(dir.path() / "site/d0/p0.html", dir.path() / "site/d5/a0.html");
  std::filesystem::create_hard_link(dir.path() / "site/d1/p3.html", dir.path() / "site/d6/a3.html");
  std::string index = testing::ReadFileBytes(dir.path() / "site/index.html");
  index += "<a href=\"d5/a0.html\">alias</a> <img src=\"d6/a3.html\">\n";
  dir.Write("site/index.html", index);
  std::uint64_t (*const keys[])(std::string_view) = {
      [](std::string_view path) { return std::uint64_t(path.size()); },
      [](std::string_view) { return std::uint64_t(7); },
  };
  for (auto keyOf : keys) {
    SetReadAheadKeysForTesting(keyOf);
    ExpectSameAsOneThread({"--follow", "--show-all", "--stats", "site/index.html"}, dir);
    ExpectSameAsOneThread({"--depth", "3", "--show-all", "--show-depth", "site/index.html"}, dir);
  }
  SetReadAheadKeysForTesting(nullptr);
}

// The same at the level of one scan: a document whose path has the hash of
// a scanned one, and is the same file under a name in another folder, is
// not given that scan, which resolved its links from the other folder.
TEST(LookAheadTest, ScanIsTakenOnlyUnderItsOwnPath) {
  testing::TempDir dir;
  dir.Write("a/page.html", "<a href=\"next.html\">next</a>");
  std::filesystem::create_directories(dir.path() / "b");
  std::filesystem::create_hard_link(dir.path() / "a/page.html", dir.path() / "b/page.html");
  const std::string scanned = dir.Path("a/page.html");
  const std::string other = dir.Path("b/page.html");
  SetReadAheadKeysForTesting([](std::string_view) { return std::uint64_t(7); });
  {
    PosixFileSystem files;
    CheckOptions options;
    LookAhead lookAhead(files, options, 1);
    lookAhead.Request({{scanned, 1}});
    // Time for the worker to start (nothing is measured: a worker that is
    // slower only leaves the check below without its case).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(lookAhead.Take(other), nullptr);
    if (std::unique_ptr<PreparedDocument> prepared = lookAhead.Take(scanned)) {
      ASSERT_EQ(prepared->links.size(), 1u);
      EXPECT_EQ(prepared->TargetOf(prepared->links[0]), dir.Path("a/next.html"));
    }
  }
  SetReadAheadKeysForTesting(nullptr);
}

// A small site must not pay for threads it gives no work: a worker is
// started for a task that no idle or starting worker takes, and no more
// than the run may have.
TEST(LookAheadTest, WorkersStartOnlyForTasksThatNoWorkerTakes) {
  testing::TempDir dir;
  for (const char* name : {"a.html", "b.html", "c.html", "d.html"})
    dir.Write(name, "<p>no links</p>");
  PosixFileSystem files;
  CheckOptions options;
  const std::size_t before = testing::ThreadsOfThisProcess();
  {
    LookAhead lookAhead(files, options, 8);
    EXPECT_EQ(lookAhead.workers(), 8u);
    EXPECT_EQ(testing::ThreadsOfThisProcess(), before) << "nothing named yet";
    const std::string a = dir.Path("a.html"), b = dir.Path("b.html");
    lookAhead.Request({{a, 1}, {b, 1}});
    EXPECT_EQ(testing::ThreadsOfThisProcess(), before + 2) << "one for each document";
    // Time for the workers to scan both (nothing is measured: workers that
    // are slower only leave the check below without its case).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool bothScanned = lookAhead.Take(a) != nullptr && lookAhead.Take(b) != nullptr;
    if (bothScanned) {
      // Both workers wait for a task now: one of them takes the next.
      lookAhead.Request({{dir.Path("c.html"), 1}});
      EXPECT_EQ(testing::ThreadsOfThisProcess(), before + 2) << "a worker is free";
      lookAhead.Take(dir.Path("c.html"));
    }
  }
  {
    LookAhead lookAhead(files, options, 1);
    lookAhead.Request({{dir.Path("a.html"), 1}, {dir.Path("b.html"), 1}, {dir.Path("d.html"), 1}});
    EXPECT_EQ(testing::ThreadsOfThisProcess(), before + 1) << "no more than the run may have";
  }
  EXPECT_EQ(testing::ThreadsOfThisProcess(), before);
}

TEST(LookAheadTest, ChainAndWideTreeGiveTheSameRun) {
  for (testing::SiteShape shape : {testing::SiteShape::kChain, testing::SiteShape::kWideTree}) {
    testing::TempDir dir;
    testing::ScopedWorkingDirectory cwd(dir.path());
    testing::WriteSite("site", shape, 3000);
    ExpectSameAsOneThread({"--follow", "--show-all", "--show-depth", "--stats", "site/index.htm"},
                          dir);
    ExpectSameAsOneThread({"--depth", "40", "--show-all", "--stats", "site/index.htm"}, dir);
  }
}

// A document that is also the result file of -o stops the run where the
// walk reaches it, whatever the workers read of it before.
TEST(LookAheadTest, RunStopsAtTheResultFileOnEveryJobCount) {
  testing::TempDir dir;
  testing::ScopedWorkingDirectory cwd(dir.path());
  WriteMixedSite(dir);
  dir.Write("site/d2/p3.html", "<a href=\"../../result.txt\">the result</a>");
  ExpectSameAsOneThread({"--follow", "--show-all", "--stats", "site/index.html"}, dir);
  EXPECT_EQ(RunWithJobs({"--follow", "site/index.html"}, "4", dir).status, kExitTrouble);
}

// Files that change while the run goes on, at the moment the walk writes
// the last result line of hub.html: by then the workers have read b.html
// and tested its targets, and the walk still sees
// each file as it stands when it comes to it, as the run on one thread does.
TEST(LookAheadTest, FilesThatChangeDuringTheRunAreSeenWhenTheWalkComesToThem) {
  struct Case {
    const char* name;
    std::function<void(const testing::TempDir&)> change;
  } cases[] = {
      {"document rewritten",
       [](const testing::TempDir& dir) { dir.Write("b.html", "<a href=\"rewritten.html\">"); }},
      {"document removed", [](const testing::TempDir&) { std::filesystem::remove("b.html"); }},
      {"document replaced",
       [](const testing::TempDir& dir) {
         dir.Write("new.html", "<a href=\"replaced.html\">");
         std::filesystem::rename("new.html", "b.html");
       }},
      {"target removed", [](const testing::TempDir&) { std::filesystem::remove("c.png"); }},
      {"target made", [](const testing::TempDir& dir) { dir.Write("late.html", "late"); }},
      {"target became a directory",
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
      dir.Write("b.html", "<img src=\"c.png\"><a href=\"late.html\"><a href=\"e.html\">");
      dir.Write("c.png", "PNG");
      dir.Write("d.html", "<a href=\"gone.html\">");
      dir.Write("e.html", "<a href=\"a.html\">");
      std::string run =
          testing::RunChangingFilesAtLine({"--jobs", jobs, "--follow", "--show-all", "index.html"},
                                          "* hub.html (3): d.html", [&] { c.change(dir); });
      if (first.empty())
        first = run;
      else
        EXPECT_EQ(run, first) << c.name;
    }
  }
}

// The walk (the test's own thread) waits at its open test of "c.htm", the
// second link of the first page, until a worker has asked `question` about
// `path` for the `nth` time; right after that question the worker's thread
// makes `change`. So the change falls between a worker's look and the
// walk's, every time, without a pause.
struct WorkerChange {
  const char* name;
  MemoryFileSystem::Call question;
  const char* path;
  int nth;
  std::function<void(testing::MemorySite&)> change;
};

std::vector<std::string> CheckMemorySite(testing::MemorySite& site, unsigned jobs) {
  DocumentList list;
  AddDocument(list, site.Path("a.htm"), false, 0, 0, nullptr, true);
  testing::FakeCheckHost host;
  host.Check({kBoxFollowLinks, kBoxOk, kBoxAlreadyChecked});
  RunCheck(list, host, site.files, {}, {}, jobs);
  return host.resultLines;
}

void WriteSiteOfChanges(testing::MemorySite& site) {
  site.Write("a.htm", "<a href=\"b.htm\">b</a>\n<a href=\"c.htm\">c</a>\n");
  site.Write("b.htm", "<a href=\"x.htm\">x</a> <a href=\"t.htm\">t</a>\n");
  for (const char* name : {"c.htm", "x.htm", "y.htm", "t.htm"})
    site.Write(name, "");
}

TEST(LookAheadTest, WhatChangesAfterAWorkersLookIsReadAsTheWalkFindsIt) {
  using Call = MemoryFileSystem::Call;
  const std::vector<WorkerChange> cases = {
      {"a document replaced while a worker reads it", Call::kOpenForReading, "b.htm", 1,
       [](testing::MemorySite& site) { site.Write("b.htm", "<a href=\"y.htm\">y</a>\n"); }},
      {"a document replaced after a worker read it", Call::kVersionOf, "b.htm", 2,
       [](testing::MemorySite& site) { site.Write("b.htm", "<a href=\"y.htm\">y</a>\n"); }},
      {"a target removed after a worker's open test", Call::kVersionOf, "t.htm", 2,
       [](testing::MemorySite& site) { site.files.Remove(site.Path("t.htm")); }},
  };
  for (const WorkerChange& c : cases) {
    testing::MemorySite expected;
    WriteSiteOfChanges(expected);
    c.change(expected);
    const std::vector<std::string> lines = CheckMemorySite(expected, 1);

    testing::MemorySite site;
    WriteSiteOfChanges(site);
    site.files.answerFromAnyThread = true;
    const std::thread::id walk = std::this_thread::get_id();
    const std::string watched = site.Path(c.path);
    const std::string waitAt = site.Path("c.htm");
    std::mutex mutex;
    std::condition_variable changed;
    int asked = 0;
    bool made = false;
    bool waited = false;
    site.files.afterCall = [&](Call call, std::string_view path) {
      if (std::this_thread::get_id() == walk) {
        if (call == Call::kCanOpenForReading && path == waitAt) {
          std::unique_lock<std::mutex> lock(mutex);
          waited = changed.wait_for(lock, std::chrono::seconds(20), [&] { return made; });
        }
        return;
      }
      if (call != c.question || path != watched)
        return;
      std::lock_guard<std::mutex> lock(mutex);
      if (++asked == c.nth) {
        c.change(site);
        made = true;
        changed.notify_all();
      }
    };
    EXPECT_EQ(CheckMemorySite(site, 2), lines) << c.name;
    EXPECT_TRUE(waited) << c.name << ": no worker asked what the case changes after";
  }
}

}  // namespace
}  // namespace zarvinek
