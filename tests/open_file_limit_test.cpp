// A process that may open only a few files (`ulimit -n`): zarvinek-check
// runs with fewer workers, or the walk alone, and when even that cannot
// open what it must, it stops with a message and exit status 2. A page
// that exists never gets a verdict from a descriptor that was not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

// index.html links to 300 pages that exist; each links back to it and to
// an image that exists. Every link is sound.
void WriteWideSite(const testing::TempDir& dir) {
  std::string index;
  for (int i = 0; i < 300; ++i) {
    const std::string page = "p" + std::to_string(i) + ".html";
    index += "<a href=\"" + page + "\">" + page + "</a>\n";
    dir.Write(page, "<p>text</p><a href=\"index.html\">up</a><img src=\"x.png\">\n");
  }
  dir.Write("index.html", index);
  dir.Write("x.png", "");
}

// The undefined-behaviour sanitizer tests the memory it reports on through
// a pipe of its own: two more descriptors, in the sanitized build.
#ifdef ZARVINEK_SANITIZED
constexpr std::uint64_t kSanitizerFiles = 2;
#else
constexpr std::uint64_t kSanitizerFiles = 0;
#endif

testing::ChildResult Check(const testing::TempDir& dir, std::vector<std::string> args,
                           std::uint64_t openFileLimit) {
  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.openFileLimit = openFileLimit + kSanitizerFiles;
  options.arguments = {ZARVINEK_CHECK_PROGRAM, "--follow"};
  options.arguments.insert(options.arguments.end(), args.begin(), args.end());
  options.arguments.push_back("index.html");
  return testing::RunChild(options);
}

// Both modes, with the default jobs, with one and with far more than fit:
// with the three standard streams and the program's own copy of standard
// output open, 6 descriptors leave the walk its two files, and 8 or 16
// leave room for a worker or a few.
TEST(OpenFileLimitTest, PagesThatExistAreCheckedWithFewDescriptors) {
  testing::TempDir dir;
  WriteWideSite(dir);
  for (const char* mode : {"", "--web"}) {
    for (const char* jobs : {"", "--jobs=1", "--jobs=1024"}) {
      for (std::uint64_t limit : {6, 8, 16}) {
        std::vector<std::string> args;
        for (const char* arg : {mode, jobs})
          if (*arg != '\0')
            args.push_back(arg);
        const testing::ChildResult result = Check(dir, args, limit);
        const std::string what =
            std::string("mode '") + mode + "', jobs '" + jobs + "', limit " + std::to_string(limit);
        EXPECT_TRUE(result.ExitedWith(0)) << what << ": " << result.Describe() << "\n"
                                          << result.err;
        EXPECT_EQ(result.out, "") << what;
        EXPECT_EQ(result.err, "") << what;
      }
    }
  }
}

// Too few for the walk itself, with the result file taking one: the run
// stops at the first file it cannot open, says so, and leaves the result
// file as it was.
TEST(OpenFileLimitTest, TooFewForTheWalkStopsWithAMessage) {
#ifdef ZARVINEK_SANITIZED
  GTEST_SKIP() << "the sanitizer needs descriptors of its own just when none are left";
#endif
  testing::TempDir dir;
  WriteWideSite(dir);
  for (const char* mode : {"", "--web"}) {
    dir.Write("results.txt", "old");
    std::vector<std::string> args = {"-o", "results.txt"};
    if (*mode != '\0')
      args.push_back(mode);
    const testing::ChildResult result = Check(dir, args, 5);
    EXPECT_TRUE(result.ExitedWith(2)) << mode << ": " << result.Describe() << "\n" << result.err;
    EXPECT_NE(result.err.find("too many open files (at most " + std::to_string(5) +
                              " for this process, ulimit -n); the run stopped there; the result "
                              "file was not changed\n"),
              std::string::npos)
        << mode << ": " << result.err;
    EXPECT_EQ(result.out.find("! "), std::string::npos) << mode << ": " << result.out;
    EXPECT_EQ(testing::ReadFileBytes(dir.Path("results.txt")), "old") << mode;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

}  // namespace
}  // namespace zarvinek
