// Memory that runs out, while the document list grows or after the run:
// zarvinek-check ends with a message and exit status 2, never with a
// crash, and leaves the result file as it was. Needs the ordinary build: the sanitizers
// reserve more address space than the limit allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/child_process.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

void ExpectNoTemporaryFile(const testing::TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST(OutOfMemoryTest, ListThatOutgrowsTheAddressSpaceEndsWithAMessage) {
#ifdef ZARVINEK_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit of this test";
#endif
  testing::TempDir dir;
  // 100,000 distinct targets of some 500 bytes each: a list of more than
  // 50 MB, well beyond the limit below.
  {
    std::ofstream doc(dir.Path("doc.htm"), std::ios::binary);
    const std::string name(500, 'n');
    for (int i = 0; i < 100000; ++i)
      doc << "<IMG SRC=" << name << i << ".png>\n";
  }
  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.addressSpaceLimit = 32u << 20;
  options.out = testing::ChildOutput::kDrop;
  enum class ResultFile { kNone, kNew, kOld };
  for (ResultFile resultFile : {ResultFile::kNone, ResultFile::kNew, ResultFile::kOld}) {
    options.arguments = {ZARVINEK_CHECK_PROGRAM, "doc.htm"};
    if (resultFile != ResultFile::kNone)
      options.arguments.insert(options.arguments.end(), {"-o", "results.txt"});
    if (resultFile == ResultFile::kOld)
      dir.Write("results.txt", "old");
    testing::ChildResult result = testing::RunChild(options);
    ASSERT_TRUE(result.exited) << result.Describe();
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_TRUE(result.err.ends_with("zarvinek-check: out of memory\n")) << result.err;
    if (resultFile == ResultFile::kNew) {
      EXPECT_FALSE(std::filesystem::exists(dir.Path("results.txt")));
    } else if (resultFile == ResultFile::kOld) {
      EXPECT_EQ(testing::ReadFileBytes(dir.Path("results.txt")), "old");
    }
    if (resultFile != ResultFile::kNone) {
      EXPECT_NE(result.err.find("'results.txt' was not written"), std::string::npos) << result.err;
    }
    ExpectNoTemporaryFile(dir);
  }
}

// Memory that runs out after the run, while the orphan files are
// collected: the result file, already complete, is not put in place.
TEST(OutOfMemoryTest, OrphansThatOutgrowTheAddressSpaceLeaveTheResultFile) {
#ifdef ZARVINEK_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit of this test";
#endif
  testing::TempDir dir;
  dir.Write("doc.htm", "<IMG SRC=x.png>");
  dir.Write("results.txt", "old");
  // 100,000 names of 200 bytes: more than 20 MB for the list of orphans alone.
  const std::string name(200, 'f');
  dir.MakeDirectory("many");
  for (int i = 0; i < 100000; ++i)
    std::ofstream(dir.Path("many/" + name + std::to_string(i)));
  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.addressSpaceLimit = 32u << 20;
  options.out = testing::ChildOutput::kDrop;
  options.arguments = {ZARVINEK_CHECK_PROGRAM, "--orphans", "many", "-o", "results.txt", "doc.htm"};
  testing::ChildResult result = testing::RunChild(options);
  ASSERT_TRUE(result.exited) << result.Describe();
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_TRUE(result.err.ends_with("zarvinek-check: out of memory\n")) << result.err;
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("results.txt")), "old");
  ExpectNoTemporaryFile(dir);
}

// A page in web mode is read whole: one that does not fit in memory (here
// a sparse file of 1 GiB under a limit of 256 MiB) is named as too large,
// its links stay unchecked, and the run goes on with the other pages.
TEST(OutOfMemoryTest, WebPageTooLargeToHoldIsNamedAndTheRunGoesOn) {
#ifdef ZARVINEK_SANITIZED
  GTEST_SKIP() << "the sanitizers end the process on an allocation that cannot be had";
#endif
  testing::TempDir dir;
  dir.Write("site/index.html", "<a href=huge.html>h</a> <a href=missing.html>m</a>");
  dir.Write("site/huge.html", "<a href=x.html>");
  std::filesystem::resize_file(dir.Path("site/huge.html"), std::uintmax_t{1} << 30);
  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.addressSpaceLimit = 256u << 20;
  options.arguments = {ZARVINEK_CHECK_PROGRAM, "--web",  "--follow",
                       "--summary=never",      "--jobs", "1",
                       "site/index.html"};
  testing::ChildResult result = testing::RunChild(options);
  EXPECT_TRUE(result.ExitedWith(1)) << result.Describe() << "\n" << result.err;
  EXPECT_EQ(result.err,
            "zarvinek-check: cannot read 'site/huge.html': it is too large to hold in memory\n");
  EXPECT_EQ(result.out, "! site/index.html (1): missing.html  \u2014 missing: site/missing.html\n");
}

// The SARIF log leaves as it is written: 25,000 broken links of some 900
// bytes each, some 45 MB if the log were held until the end, run within
// the same 32 MB as above.
TEST(OutOfMemoryTest, SarifLogOfManyBrokenLinksIsWrittenAsItGrows) {
#ifdef ZARVINEK_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit of this test";
#endif
  testing::TempDir dir;
  {
    // With --depth 0 no target is recorded: the list stays small, and the
    // same 100 missing images are broken again at every link.
    std::ofstream doc(dir.Path("doc.htm"), std::ios::binary);
    const std::string name(900, 'n');
    for (int i = 0; i < 25000; ++i)
      doc << "<IMG SRC=" << name << i % 100 << ".png>\n";
  }
  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.addressSpaceLimit = 32u << 20;
  options.out = testing::ChildOutput::kDrop;
  options.arguments = {ZARVINEK_CHECK_PROGRAM, "--depth", "0", "--format", "sarif", "doc.htm"};
  testing::ChildResult result = testing::RunChild(options);
  EXPECT_TRUE(result.ExitedWith(1)) << result.Describe() << "\n" << result.err;
  EXPECT_EQ(result.err, "");
}

// Worker threads cost address space of their own (a stack, and the arena
// that the allocator reserves for each thread), more than the run itself
// needs. Under a limit on the address space the run takes only the workers
// that leave room for the walk: its output is that of the run on one
// thread, where asking for many workers once ended it with "out of memory".
TEST(OutOfMemoryTest, WorkersAreLimitedToWhatTheAddressSpaceAllows) {
#ifdef ZARVINEK_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit of this test";
#endif
  testing::TempDir dir;
  // 200 documents, each with a link to the next, one to a document further
  // on or back, and a broken image: work for every worker.
  for (int i = 0; i < 200; ++i) {
    dir.Write("p" + std::to_string(i) + ".htm",
              "<A HREF=p" + std::to_string(i + 1) + ".htm>next</A><A HREF=p" +
                  std::to_string(i * 7 % 200) + ".htm>other</A><IMG SRC=missing" +
                  std::to_string(i) + ".png>\n");
  }
  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.addressSpaceLimit = 300u << 20;
  auto run = [&](const char* jobs) {
    options.arguments = {
        ZARVINEK_CHECK_PROGRAM, "--no-config", "--follow", "--stats", "--jobs", jobs, "p0.htm"};
    return testing::RunChild(options);
  };
  const testing::ChildResult alone = run("1");
  ASSERT_TRUE(alone.ExitedWith(1)) << alone.Describe() << "\n" << alone.err;
  for (const char* jobs : {"2", "64", "1024"}) {
    const testing::ChildResult many = run(jobs);
    EXPECT_TRUE(many.ExitedWith(1)) << "--jobs " << jobs << ": " << many.Describe() << "\n"
                                    << many.err;
    EXPECT_EQ(many.out, alone.out) << "--jobs " << jobs;
    EXPECT_EQ(many.err, alone.err) << "--jobs " << jobs;
  }
}

// One link value of 64 MB costs about the page that holds it, in both
// modes: the old scanner keeps 1023 bytes of a token, and web mode keeps
// only the start of a link over 2 MiB, instead of the value, its target
// and its result line, each as large as the page.
TEST(OutOfMemoryTest, AHugeLinkCostsAboutItsPage) {
#ifdef ZARVINEK_SANITIZED
  GTEST_SKIP() << "the sanitizers' own memory would be measured too";
#endif
  testing::TempDir dir;
  constexpr std::size_t kValue = std::size_t{64} << 20;
  {
    std::ofstream page(dir.Path("huge.html"), std::ios::binary);
    page << "<a href=\"" << std::string(kValue, 'a') << "\">x</a><img src=x.png>\n";
  }
  dir.Write("x.png", "");
  for (const char* mode : {"--follow", "--web"}) {
    testing::ChildOptions options;
    options.workingDirectory = dir.path().string();
    options.arguments = {ZARVINEK_CHECK_PROGRAM, mode, "--show-ok", "huge.html"};
    testing::ChildResult result = testing::RunChild(options);
    ASSERT_TRUE(result.ExitedWith(1)) << mode << ": " << result.Describe() << "\n" << result.err;
    EXPECT_LT(result.peakResidentKb, std::int64_t(2 * kValue / 1024)) << mode;
    EXPECT_LT(result.out.size(), std::size_t{8192}) << mode;
    EXPECT_NE(result.out.find("* huge.html (1): x.png\n"), std::string::npos) << mode;
  }
}

}  // namespace
}  // namespace zarvinek
