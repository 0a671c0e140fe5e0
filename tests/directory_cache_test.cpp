#include "engine/directory_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/document_list.h"
#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "tests/temp_dir.h"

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

// The open test trusts a kind other than a regular file only when it is
// the answer just given for the same path; an older one is asked again,
// since the file may have come since.
TEST(DirectoryCacheTest, OpenTestTakesOnlyTheKindJustAsked) {
  MemoryFileSystem files;
  files.AddDirectory("sub");
  DirectoryCache cache(files);
  EXPECT_EQ(cache.KindOf("gone.htm"), FileKind::kMissing);
  EXPECT_FALSE(cache.CanOpenForReading("gone.htm"));
  EXPECT_EQ(files.CountOf(Call::kCanOpenForReading, "gone.htm"), 0u);

  EXPECT_EQ(cache.KindOf("later.htm"), FileKind::kMissing);
  EXPECT_TRUE(cache.IsDirectory("sub"));
  files.AddFile("later.htm", "x");
  EXPECT_TRUE(cache.CanOpenForReading("later.htm"));
  EXPECT_EQ(cache.KindOf("gone.htm"), FileKind::kMissing);  // from memory: not just asked
  files.AddFile("gone.htm", "x");
  EXPECT_TRUE(cache.CanOpenForReading("gone.htm"));
  // A file known to be regular is only opened, and one removed since fails.
  EXPECT_EQ(cache.KindOf("a.htm"), FileKind::kMissing);
  files.AddFile("b.htm", "x");
  EXPECT_EQ(cache.KindOf("b.htm"), FileKind::kRegular);
  files.Remove("b.htm");
  EXPECT_FALSE(cache.CanOpenForReading("b.htm"));
  EXPECT_EQ(cache.OpenForReading("b.htm"), nullptr);
}

// A site with the things that `..` must not be folded over: a symbolic link
// to a directory, one that leads nowhere, a file, and a name that is not
// there.
void AddTrickySite(MemoryFileSystem& files) {
  files.AddDirectory("site/s1/deep");
  files.AddDirectory("site/s2");
  files.AddFile("site/page.htm", "");
  files.AddFile("site/s2/p.htm", "");
  files.AddSymbolicLink("site/link", "s1/deep");
  files.AddSymbolicLink("site/dangling", "nowhere");
}

TEST(DirectoryCacheTest, KeysFoldWhatTheKernelWouldResolveAlike) {
  MemoryFileSystem files;
  AddTrickySite(files);
  DirectoryCache cache(files);
  const std::pair<const char*, const char*> cases[] = {
      {"site/s1/../s2/p.htm", "site/s2/p.htm"},
      {"site/s1/deep/../../s2/p.htm", "site/s2/p.htm"},
      {"site/./s1//deep", "site/s1/deep"},
      {"./site", "site"},
      {"/site/s1/../s2", "/site/s2"},
      {"//site", "/site"},
      {"site/s1/..", "site"},
      {"site/..", "."},
      {"site/s1/deep/../../..", "."},
      {"site/../../x", "../x"},
      // Asked as written: no real directory before the "..".
      {"site/missing/../s2", "site/missing/../s2"},
      {"site/page.htm/../s2", "site/page.htm/../s2"},
      {"site/link/../s2", "site/link/../s2"},
      {"site/dangling/../s2", "site/dangling/../s2"},
      {"../site", "../site"},
      {"../../site", "../../site"},
      {"/..", "/.."},
      // The end of the path keeps what it asks of the last directory.
      {"site/s1/.", "site/s1/."},
      {"site/s1/./", "site/s1/."},
      {"site/s1/", "site/s1/"},
      {"site/s1//", "site/s1/"},
      {"site/s1/../", "site/"},
      {".", "."},
      {"/", "/"},
      {"/.", "/."},
  };
  for (const auto& [path, key] : cases)
    EXPECT_EQ(cache.KeyOf(path), key) << path;
}

// Every path spelled from a handful of components, each followed by the
// cache and by the file system it stands in front of: the answers agree.
template <typename Ask>
void ForEverySpelling(Ask ask) {
  const char* const parts[] = {"site",     "s1",      "s2", "deep", "link", "dangling",
                               "page.htm", "missing", ".",  "..",   ""};
  std::vector<std::string> paths = {""};
  for (int length = 1; length <= 4; ++length) {
    std::vector<std::string> longer;
    for (const std::string& path : paths) {
      for (const char* part : parts)
        longer.push_back(path.empty() ? part : path + "/" + part);
    }
    for (const std::string& path : longer)
      ask(path);
    paths = std::move(longer);
  }
}

TEST(DirectoryCacheTest, AgreesWithTheMemoryFileSystemOnEverySpelling) {
  MemoryFileSystem files;
  AddTrickySite(files);
  DirectoryCache cache(files);
  for (int round = 0; round < 2; ++round) {
    ForEverySpelling([&](const std::string& path) {
      ASSERT_EQ(cache.KindOf(path), files.KindOf(path)) << path;
      ASSERT_EQ(cache.KindOf("/" + path), files.KindOf("/" + path)) << path;
    });
  }
}

TEST(DirectoryCacheTest, AgreesWithTheDiskOnEverySpelling) {
  testing::TempDir temp;
  testing::ScopedWorkingDirectory inside(temp.path());
  temp.MakeDirectory("site/s1/deep");
  temp.MakeDirectory("site/s2");
  temp.Write("site/page.htm", "");
  temp.Write("site/s2/p.htm", "");
  std::filesystem::create_directory_symlink("s1/deep", temp.path() / "site/link");
  std::filesystem::create_directory_symlink("nowhere", temp.path() / "site/dangling");
  PosixFileSystem disk;
  DirectoryCache cache(disk);
  ForEverySpelling(
      [&](const std::string& path) { ASSERT_EQ(cache.KindOf(path), disk.KindOf(path)) << path; });
}

// The kernel refuses a path longer than it takes before it looks at a
// component, so a long spelling of a short path names nothing: the cache
// answers as the disk does on either side of the limit.
TEST(DirectoryCacheTest, AgreesWithTheDiskOnPathsLongerThanItTakes) {
  testing::TempDir temp;
  testing::ScopedWorkingDirectory inside(temp.path());
  temp.MakeDirectory("site/sub");
  PosixFileSystem disk;
  DirectoryCache cache(disk);
  const std::string_view fillers[] = {"/", "/.", "/sub/.."};
  for (std::string_view filler : fillers) {
    for (std::size_t length = kLongestPathTheKernelTakes - 8;
         length <= kLongestPathTheKernelTakes + 8; ++length) {
      std::string path = "site";
      while (path.size() + filler.size() + 4 <= length)
        path.append(filler);
      path.append(length - path.size() - 3, '/');
      path.append("sub");
      ASSERT_EQ(path.size(), length);
      const FileKind expected =
          length <= kLongestPathTheKernelTakes ? FileKind::kDirectory : FileKind::kMissing;
      ASSERT_EQ(disk.KindOf(path), expected) << filler << " " << length;
      ASSERT_EQ(cache.KindOf(path), expected) << filler << " " << length;
    }
  }
}

// The question is asked once per file, whatever the spelling, and once per
// directory whether it is real.
TEST(DirectoryCacheTest, AsksOncePerFileNotPerSpelling) {
  MemoryFileSystem files;
  for (int i = 0; i < 10; ++i)
    files.AddFile("site/s" + std::to_string(i) + "/p.htm", "");
  DirectoryCache cache(files);
  for (int round = 0; round < 3; ++round) {
    for (int from = 0; from < 10; ++from) {
      for (int to = 0; to < 10; ++to) {
        const std::string path =
            "site/s" + std::to_string(from) + "/../s" + std::to_string(to) + "/p.htm";
        ASSERT_EQ(cache.KindOf(path), FileKind::kRegular) << path;
      }
    }
  }
  EXPECT_EQ(files.CountOf(Call::kKindOf, "site/s3/p.htm"), 1u);
  EXPECT_EQ(files.CountOf(Call::kKindOfEntry, "site/s3"), 1u);
  // Ten files, and for each directory whether it can be searched.
  EXPECT_EQ(files.CountOf(Call::kKindOf), 20u);
  EXPECT_EQ(files.CountOf(Call::kKindOfEntry), 10u);
}

// The place kept for the document list belongs to the exact bytes of a
// path, not to its key: the list compares text, so `s1/../s2/p.htm` and
// `s2/p.htm` have places of their own though they are one file to the
// directory query. Places, with what they note, survive the growth of the
// index and the questions asked between, and cost the file system nothing.
TEST(DirectoryCacheTest, KeepsADocumentPlaceForEachSpelling) {
  MemoryFileSystem files;
  files.AddFile("site/s2/p.htm", "");
  files.AddDirectory("site/s1");
  DirectoryCache cache(files);
  std::vector<DocumentEntry> entries(3000);
  auto spelling = [](int i) {
    return "site/s" + std::to_string(i % 3) + "/../s2/p" + std::to_string(i) + ".htm";
  };
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(cache.KindOf("site/s2/p.htm"), FileKind::kRegular);
    if (i == 0) {
      // Just asked: its own place, empty, and no other path's.
      DirectoryCache::DocumentPlace place = cache.DocumentOf("site/s2/p.htm");
      ASSERT_TRUE(place.usable());
      EXPECT_EQ(place.entry(), nullptr);
      EXPECT_FALSE(place.knownToBeScanned());
      place.Set(&entries[0]);
      EXPECT_EQ(cache.DocumentOf("site/s1/../s2/p.htm").entry(), nullptr);
      EXPECT_EQ(cache.DocumentOf("site/s2/./p.htm").entry(), nullptr);
      continue;
    }
    DirectoryCache::DocumentPlace place = cache.DocumentOf(spelling(i));
    ASSERT_TRUE(place.usable());
    ASSERT_EQ(place.entry(), nullptr) << spelling(i);
    place.Set(&entries[i]);
    if (i % 2 == 0)
      place.NoteToBeScanned();
  }
  EXPECT_EQ(cache.DocumentOf("site/s2/p.htm").entry(), &entries[0]);
  EXPECT_FALSE(cache.DocumentOf("site/s2/p.htm").knownToBeScanned());
  for (int i = 1; i < 3000; ++i) {
    DirectoryCache::DocumentPlace place = cache.DocumentOf(spelling(i));
    ASSERT_EQ(place.entry(), &entries[i]) << spelling(i);
    ASSERT_EQ(place.knownToBeScanned(), i % 2 == 0) << spelling(i);
  }
  EXPECT_EQ(cache.KindOf("site/s1/../s2/p.htm"), FileKind::kRegular);
  EXPECT_EQ(cache.DocumentOf("site/s1/../s2/p.htm").entry(), nullptr);
  for (const std::string& unfit : {std::string(), std::string("a\0b", 3)}) {
    EXPECT_FALSE(cache.DocumentOf(unfit).usable());
    EXPECT_EQ(cache.DocumentOf(unfit).entry(), nullptr);
  }
  // One kind question for the file and one for whether s1 is searchable;
  // none for the places.
  EXPECT_EQ(files.CountOf(Call::kKindOf, "site/s2/p.htm"), 1u);
  EXPECT_EQ(files.CountOf(Call::kKindOf), 2u);
}

}  // namespace
}  // namespace zarvinek
