// A document of more than 2 GB, with more than 2^31 lines: zarvinek-check
// reads it in memory that does not grow with its size, and numbers its
// lines right beyond 32,767 and beyond 2^31. Needs minutes and 2.5 GB of
// disk, so it runs only when asked: make test-huge (ZARVINEK_HUGE_TESTS=1).
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

constexpr std::int64_t kLinesBeyond = std::int64_t(1) << 31;

// Writes the document, and returns the result lines that its links give
// (all of them broken). Text between two tags stays below 1023 bytes, so
// that every tag is read as a tag.
std::string WriteHugeDocument(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::int64_t line = 1;
  std::string expected;
  auto link = [&](const std::string& target) {
    out << "<A HREF=" << target << ">";
    expected += "! big.htm (" + std::to_string(line) + "): " + target + "\n";
  };
  // Blocks of 1000 lines, each block one tag and line feeds.
  std::string block = "<P>" + std::string(1000, '\n');
  std::string blocks;
  for (int i = 0; i < 4096; ++i)
    blocks += block;  // 4 MB at a time
  constexpr std::int64_t kLinesPerWrite = 4096 * 1000;
  auto skipTo = [&](std::int64_t target) {
    while (line + kLinesPerWrite <= target) {
      out.write(blocks.data(), std::streamsize(blocks.size()));
      line += kLinesPerWrite;
    }
    while (line + 1000 <= target) {
      out << block;
      line += 1000;
    }
    out << "<P>" << std::string(std::size_t(target - line), '\n');
    line = target;
  };
  link("first.htm");
  skipTo(32768);
  link("beyond-16-bits.htm");
  skipTo(kLinesBeyond + 5);
  link("beyond-31-bits.htm");
  out << "\n<A HREF=\"two\nlines.htm\">";
  line += 2;
  // Standard output shows the line feed of the link as "\n".
  expected += "! big.htm (" + std::to_string(line) + "): two\\nlines.htm\n";
  out.close();
  if (!out)
    ADD_FAILURE() << "cannot write " << path;
  return expected;
}

TEST(HugeDocumentTest, TwoGigabytesInFlatMemoryWithSixtyFourBitLines) {
  if (std::getenv("ZARVINEK_HUGE_TESTS") == nullptr)
    GTEST_SKIP() << "the 2 GB document runs only with ZARVINEK_HUGE_TESTS=1 (make test-huge)";
  testing::TempDir dir;
  struct statvfs disk {};
  if (::statvfs(dir.path().c_str(), &disk) != 0 ||
      std::uint64_t(disk.f_bavail) * disk.f_frsize < (std::uint64_t(5) << 29)) {
    GTEST_SKIP() << "needs 2.5 GB free in " << dir.path() << " for the 2 GB document";
  }
  const std::string expected = WriteHugeDocument(dir.Path("big.htm"));
  dir.Write("small.htm", "<A HREF=first.htm>");

  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.arguments = {ZARVINEK_CHECK_PROGRAM, "small.htm"};
  const testing::ChildResult small = testing::RunChild(options);
  options.arguments = {ZARVINEK_CHECK_PROGRAM, "big.htm"};
  // Reading 2 GB takes a while on a busy machine.
  options.timeout = std::chrono::minutes(30);
  const testing::ChildResult huge = testing::RunChild(options);
  ASSERT_TRUE(huge.exited) << huge.Describe();
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.out, expected);
  EXPECT_EQ(huge.err, "");
  std::printf("peak resident memory: %lld kB for the 2 GB document, %lld kB for a small one\n",
              static_cast<long long>(huge.peakResidentKb),
              static_cast<long long>(small.peakResidentKb));
  RecordProperty("peak_resident_kb_huge", std::to_string(huge.peakResidentKb));
  RecordProperty("peak_resident_kb_small", std::to_string(small.peakResidentKb));
  // Flat: the reader's buffer and nothing that grows with the document.
  EXPECT_LT(huge.peakResidentKb, small.peakResidentKb + 8 * 1024);
}

// Web mode reads a page whole: the same document beyond 2 GB is read, its
// lines numbered beyond 2^31, in memory of about its size (the buffer that
// holds it, made as large as the file; its few links take next to nothing).
TEST(HugeDocumentTest, WebModeReadsAPageBeyondTwoGigabytesInAboutItsSize) {
  if (std::getenv("ZARVINEK_HUGE_TESTS") == nullptr)
    GTEST_SKIP() << "the 2 GB document runs only with ZARVINEK_HUGE_TESTS=1 (make test-huge)";
  testing::TempDir dir;
  struct statvfs disk {};
  if (::statvfs(dir.path().c_str(), &disk) != 0 ||
      std::uint64_t(disk.f_bavail) * disk.f_frsize < (std::uint64_t(5) << 29)) {
    GTEST_SKIP() << "needs 2.5 GB free in " << dir.path() << " for the 2 GB document";
  }
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  const long freePages = ::sysconf(_SC_AVPHYS_PAGES);
  if (pageSize <= 0 || freePages <= 0 ||
      std::uint64_t(freePages) * std::uint64_t(pageSize) < (std::uint64_t(3) << 30)) {
    GTEST_SKIP() << "needs 3 GB of free memory for the 2 GB page in web mode";
  }
  WriteHugeDocument(dir.Path("big.htm"));
  const std::uint64_t size = std::filesystem::file_size(dir.Path("big.htm"));

  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.arguments = {ZARVINEK_CHECK_PROGRAM, "--web", "big.htm"};
  options.timeout = std::chrono::minutes(30);
  const testing::ChildResult huge = testing::RunChild(options);
  ASSERT_TRUE(huge.exited) << huge.Describe();
  EXPECT_EQ(huge.status, 1);
  const std::vector<std::string> lines = {
      "! big.htm (1): first.htm\n",
      "! big.htm (32768): beyond-16-bits.htm\n",
      "! big.htm (" + std::to_string(kLinesBeyond + 5) + "): beyond-31-bits.htm\n",
  };
  for (const std::string& line : lines)
    EXPECT_NE(huge.out.find(line), std::string::npos) << line;
  EXPECT_EQ(huge.err, "");
  std::printf("peak resident memory in web mode: %lld kB for the %llu-byte page\n",
              static_cast<long long>(huge.peakResidentKb), static_cast<unsigned long long>(size));
  RecordProperty("peak_resident_kb_web", std::to_string(huge.peakResidentKb));
  EXPECT_LT(std::uint64_t(huge.peakResidentKb) * 1024, size + (std::uint64_t(64) << 20));
}

}  // namespace
}  // namespace zarvinek
