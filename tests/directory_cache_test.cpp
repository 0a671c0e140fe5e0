#include "engine/directory_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_util.h"

namespace zarvinek {
namespace {

TEST(DirectoryCacheTest, AnswersAsTheFileSystemDoesTheFirstTime) {
  testing::TempDir dir;
  DirectoryCache cache;
  EXPECT_TRUE(cache.IsDirectory(dir.MakeDirectory("sub")));
  EXPECT_TRUE(cache.IsDirectory(dir.Path("sub/../sub")));
  EXPECT_FALSE(cache.IsDirectory(dir.Write("page.htm", "")));
  EXPECT_FALSE(cache.IsDirectory(dir.Path("missing")));
  EXPECT_FALSE(cache.IsDirectory(""));
}

// A run takes the file system as it first finds it: the same path gets the
// same answer for the rest of the run.
TEST(DirectoryCacheTest, KeepsItsFirstAnswerForAPath) {
  testing::TempDir dir;
  DirectoryCache cache;
  const std::string sub = dir.MakeDirectory("sub");
  const std::string later = dir.Path("later");
  EXPECT_TRUE(cache.IsDirectory(sub));
  EXPECT_FALSE(cache.IsDirectory(later));
  std::filesystem::remove(sub);
  std::filesystem::create_directory(later);
  EXPECT_TRUE(cache.IsDirectory(sub));
  EXPECT_FALSE(cache.IsDirectory(later));
  EXPECT_TRUE(DirectoryCache().IsDirectory(later));
}

}  // namespace
}  // namespace zarvinek
