#include "engine/directory_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_file_system.h"

namespace zarvinek {
namespace {

using Call = MemoryFileSystem::Call;

TEST(DirectoryCacheTest, AnswersAsTheFileSystemDoesTheFirstTime) {
  MemoryFileSystem files;
  files.AddDirectory("site/sub");
  files.AddFile("site/page.htm", "");
  DirectoryCache cache(files);
  EXPECT_TRUE(cache.IsDirectory("site/sub"));
  EXPECT_TRUE(cache.IsDirectory("site/sub/../sub"));
  EXPECT_FALSE(cache.IsDirectory("site/page.htm"));
  EXPECT_FALSE(cache.IsDirectory("site/missing"));
  EXPECT_FALSE(cache.IsDirectory(""));
  EXPECT_EQ(cache.KindOf("site/page.htm"), FileKind::kRegular);
}

// A run takes the file system as it first finds it: the same path gets the
// same answer for the rest of the run, and the disk is asked once.
TEST(DirectoryCacheTest, KeepsItsFirstAnswerForAPath) {
  MemoryFileSystem files;
  files.AddDirectory("sub");
  DirectoryCache cache(files);
  EXPECT_TRUE(cache.IsDirectory("sub"));
  EXPECT_FALSE(cache.IsDirectory("later"));
  files.Remove("sub");
  files.AddDirectory("later");
  EXPECT_TRUE(cache.IsDirectory("sub"));
  EXPECT_FALSE(cache.IsDirectory("later"));
  EXPECT_EQ(files.CountOf(Call::kKindOf, "sub"), 1u);
  EXPECT_EQ(files.CountOf(Call::kKindOf, "later"), 1u);
  EXPECT_TRUE(DirectoryCache(files).IsDirectory("later"));
}

// Thousands of paths: the index grows and keeps every answer.
TEST(DirectoryCacheTest, ManyPathsKeepTheirAnswers) {
  MemoryFileSystem files;
  for (int i = 0; i < 3000; i += 3)
    files.AddDirectory("d" + std::to_string(i));
  DirectoryCache cache(files);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3000; ++i)
      ASSERT_EQ(cache.IsDirectory("d" + std::to_string(i)), i % 3 == 0) << i;
  }
  EXPECT_EQ(files.CountOf(Call::kKindOf), 3000u);
}

// Every question but the kind goes to the file system each time.
TEST(DirectoryCacheTest, PassesOtherQuestionsThrough) {
  MemoryFileSystem files;
  files.AddFile("a.htm", "x");
  DirectoryCache cache(files);
  EXPECT_TRUE(cache.CanOpenForReading("a.htm"));
  EXPECT_TRUE(cache.CanOpenForReading("a.htm"));
  EXPECT_EQ(files.CountOf(Call::kCanOpenForReading, "a.htm"), 2u);
  std::string bytes;
  EXPECT_TRUE(cache.ReadWholeFile("a.htm", bytes));
  EXPECT_EQ(bytes, "x");
  EXPECT_EQ(cache.CanonicalPath("./a.htm"), "/a.htm");
}

}  // namespace
}  // namespace zarvinek
