#include "engine/web/external_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/test_util.h"

namespace zarvinek::web {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kDay = 24 * 60 * 60;

TEST(ExternalAnswerCacheTest, SavedAnswersComeBackWithTheirTimes) {
  TempDir dir;
  std::string path = dir.Path("answers");
  ExternalAnswerCache cache;
  cache.Store("https://b.example/", {kNow - 10, 200, "https://b.example/"});
  // Bytes that the file's own syntax uses, inside a URL.
  cache.Store("https://a.example/x\ty\\z\n", {kNow - 20, 204, "https://a.example/\r"});
  MessageText error;
  ASSERT_TRUE(cache.Save(path, kNow, kDay, error)) << error.English();
  EXPECT_EQ(ReadFileBytes(path),
            "zarvinek-check external answers 1\n"
            "# checked\tstatus\turl\tfinal url\n"
            "1799999980\t204\thttps://a.example/x\\ty\\\\z\\n\thttps://a.example/\\r\n"
            "1799999990\t200\thttps://b.example/\thttps://b.example/\n");

  ExternalAnswerCache loaded;
  ASSERT_TRUE(loaded.Load(path, error)) << error.English();
  EXPECT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded.skippedLines(), 0u);
  const ExternalAnswerCache::Answer* answer =
      loaded.Find("https://a.example/x\ty\\z\n", kNow, kDay);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->checkedAt, kNow - 20);
  EXPECT_EQ(answer->status, 204);
  EXPECT_EQ(answer->finalUrl, "https://a.example/\r");
}

TEST(ExternalAnswerCacheTest, OnlyAnswersYoungEnoughAreFoundAndKept) {
  TempDir dir;
  ExternalAnswerCache cache;
  cache.Store("http://old/", {kNow - kDay - 1, 200, "http://old/"});
  cache.Store("http://day/", {kNow - kDay, 200, "http://day/"});
  cache.Store("http://ahead/", {kNow + 30, 200, "http://ahead/"});  // a clock a little off
  cache.Store("http://future/", {kNow + 3600, 200, "http://future/"});
  EXPECT_EQ(cache.Find("http://old/", kNow, kDay), nullptr);
  EXPECT_NE(cache.Find("http://day/", kNow, kDay), nullptr);
  EXPECT_NE(cache.Find("http://ahead/", kNow, kDay), nullptr);
  EXPECT_EQ(cache.Find("http://future/", kNow, kDay), nullptr);
  EXPECT_EQ(cache.Find("http://never/", kNow, kDay), nullptr);

  MessageText error;
  ASSERT_TRUE(cache.Save(dir.Path("answers"), kNow, kDay, error)) << error.English();
  ExternalAnswerCache loaded;
  ASSERT_TRUE(loaded.Load(dir.Path("answers"), error)) << error.English();
  EXPECT_EQ(loaded.size(), 2u);
}

TEST(ExternalAnswerCacheTest, ANewerAnswerReplacesAnOlderOne) {
  ExternalAnswerCache cache;
  cache.Store("http://a/", {kNow - 5, 200, "http://a/one"});
  cache.Store("http://a/", {kNow - 1, 200, "http://a/two"});
  cache.Store("http://a/", {kNow - 9, 200, "http://a/older"});
  EXPECT_EQ(cache.Find("http://a/", kNow, kDay)->finalUrl, "http://a/two");
}

TEST(ExternalAnswerCacheTest, MissingOrEmptyFileIsAnEmptyCache) {
  TempDir dir;
  ExternalAnswerCache cache;
  MessageText error;
  EXPECT_TRUE(cache.Load(dir.Path("none"), error));
  EXPECT_TRUE(cache.Load(dir.Write("empty", ""), error));
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(error.English(), "");
}

TEST(ExternalAnswerCacheTest, AnotherFileIsNeitherReadNorTakenForACache) {
  TempDir dir;
  std::string page = dir.Write("index.html", "<a href=x>\n");
  ExternalAnswerCache cache;
  MessageText error;
  EXPECT_FALSE(cache.Load(page, error));
  EXPECT_EQ(error.English(), page + " is not a cache of zarvinek-check's answers");
  EXPECT_FALSE(cache.Load(dir.path().string(), error));
  EXPECT_EQ(error.English(), "cannot read the cache " + dir.path().string() + ": Is a directory");
}

TEST(ExternalAnswerCacheTest, LinesThatAreNotAnswersAreSkipped) {
  TempDir dir;
  std::string path = dir.Write("answers",
                               "zarvinek-check external answers 1\n"
                               "# a comment\n"
                               "\n"
                               "1799999990\t200\thttp://good/\thttp://good/\n"
                               "1799999990\t200\thttp://three-fields/\n"
                               "soon\t200\thttp://no-time/\thttp://no-time/\n"
                               "1799999990\t200\thttp://bad\\escape/\thttp://x/\n"
                               "1799999990\t200\t\thttp://no-url/\n"
                               "1799999990\t200\thttp://last/\thttp://last/");
  ExternalAnswerCache cache;
  MessageText error;
  ASSERT_TRUE(cache.Load(path, error)) << error.English();
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.skippedLines(), 4u);
  EXPECT_NE(cache.Find("http://last/", kNow, kDay), nullptr);
}

// The cache is the user's alone, and holds no password of a URL: the same
// link with another password is the same answer.
TEST(ExternalAnswerCacheTest, NoPasswordIsKeptAndOnlyTheUserReadsTheFile) {
  TempDir dir;
  std::string path = dir.Write("answers", "zarvinek-check external answers 1\n");
  ::chmod(path.c_str(), 0644);
  ExternalAnswerCache cache;
  cache.Store("https://jana:heslo@a.example/", {kNow, 200, "https://jana:heslo@a.example/b"});
  MessageText error;
  ASSERT_TRUE(cache.Save(path, kNow, kDay, error)) << error.English();
  std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(bytes.find("heslo"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\thttps://jana:***@a.example/\thttps://jana:***@a.example/b\n"),
            std::string::npos)
      << bytes;
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ExternalAnswerCache loaded;
  ASSERT_TRUE(loaded.Load(path, error)) << error.English();
  EXPECT_NE(loaded.Find("https://jana:other@a.example/", kNow, kDay), nullptr);
  EXPECT_EQ(loaded.Find("https://petr:heslo@a.example/", kNow, kDay), nullptr);
  EXPECT_EQ(loaded.Find("https://a.example/", kNow, kDay), nullptr);
}

TEST(ExternalAnswerCacheTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  std::string path = dir.Write("answers", "zarvinek-check external answers 1\n");
  ExternalAnswerCache cache;
  cache.Store("http://a/", {kNow, 200, "http://a/"});
  MessageText error;
  ASSERT_TRUE(cache.Save(path, kNow, kDay, error));

  std::string missing = dir.Path("no/such/dir/answers");
  EXPECT_FALSE(cache.Save(missing, kNow, kDay, error));
  EXPECT_EQ(error.English(), "cannot write the cache " + missing + ": No such file or directory");

  // A directory in the place of the file: the rename fails after the write.
  std::string taken = dir.MakeDirectory("taken");
  dir.Write("taken/inside", "");
  EXPECT_FALSE(cache.Save(taken, kNow, kDay, error));
  EXPECT_TRUE(error.English().starts_with("cannot write the cache " + taken + ": "))
      << error.English();
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);  // answers and taken
}

// Two runs that share a cache: the one that saves last keeps what the
// other saved meanwhile, and of two answers for a URL the newer.
TEST(ExternalAnswerCacheTest, ASaveMergedKeepsWhatAnotherRunSavedMeanwhile) {
  TempDir dir;
  std::string path = dir.Path("answers");
  ExternalAnswerCache first;
  ExternalAnswerCache second;
  MessageText error;
  ASSERT_TRUE(first.Load(path, error));
  ASSERT_TRUE(second.Load(path, error));
  first.Store("http://a/", {kNow - 10, 200, "http://a/"});
  first.Store("http://both/", {kNow - 5, 200, "http://both/newer"});
  second.Store("http://b/", {kNow - 20, 200, "http://b/"});
  second.Store("http://both/", {kNow - 30, 200, "http://both/older"});
  ASSERT_TRUE(second.SaveMerged(path, kNow, kDay, error)) << error.English();
  ASSERT_TRUE(first.SaveMerged(path, kNow, kDay, error)) << error.English();

  ExternalAnswerCache loaded;
  ASSERT_TRUE(loaded.Load(path, error)) << error.English();
  EXPECT_EQ(loaded.size(), 3u);
  EXPECT_NE(loaded.Find("http://a/", kNow, kDay), nullptr);
  EXPECT_NE(loaded.Find("http://b/", kNow, kDay), nullptr);
  EXPECT_EQ(loaded.Find("http://both/", kNow, kDay)->finalUrl, "http://both/newer");

  // Neither the lock nor the merge makes a file of its own beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ExternalAnswerCacheTest, ASaveMergedWaitsForTheLockAndGivesUpWithAMessage) {
  TempDir dir;
  std::string path = dir.Write("answers", "zarvinek-check external answers 1\n");
  int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ExternalAnswerCache cache;
  cache.Store("http://a/", {kNow, 200, "http://a/"});
  MessageText error;
  EXPECT_FALSE(cache.SaveMerged(path, kNow, kDay, error, std::chrono::milliseconds(100)));
  EXPECT_EQ(error.English(), "cannot write the cache " + path + ": another run holds it locked");
  EXPECT_EQ(ReadFileBytes(path), "zarvinek-check external answers 1\n");

  // Released while it waits: it saves.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(held);
  });
  EXPECT_TRUE(cache.SaveMerged(path, kNow, kDay, error, std::chrono::seconds(20)))
      << error.English();
  releaser.join();
  ExternalAnswerCache loaded;
  ASSERT_TRUE(loaded.Load(path, error)) << error.English();
  EXPECT_EQ(loaded.size(), 1u);
}

}  // namespace
}  // namespace zarvinek::web
