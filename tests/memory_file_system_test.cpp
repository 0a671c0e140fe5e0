/*
 * Checks the in-memory file system by itself, so that tests built on it rest on known behaviour.
 * Each test fills its own MemoryFileSystem through the Add calls, asks it questions and compares
 * the answers; nothing is shared, so the tests may run in any order. Relative paths start at the
 * root, as "site/a.htm" and "/site/a.htm" name the same file. The later tests also use the list of
 * recorded calls and the hook that runs between them.
 */
#include "platform/memory_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zarvinek {
namespace {

using Call = MemoryFileSystem::Call;

// The fake resolves paths as the kernel does, so that the engine's tests on
// it mean what they would mean on a disk.
TEST(MemoryFileSystemTest, ResolvesPathsAsTheKernelDoes) {
  MemoryFileSystem files;
  // "site" is never added by itself: adding a file brings the directories on its way, and the
  // links below rely on that.
  files.AddFile("site/a.htm", "a");
  files.AddDirectory("site/sub");
  // A relative target starts at the link's own directory, so this leads to /site/a.htm and not to
  // /a.htm.
  files.AddSymbolicLink("site/alias.htm", "a.htm");
  // An absolute target starts again at the root: "site/up/up/sub" goes to /site, to /site once
  // more, then to /site/sub.
  files.AddSymbolicLink("site/up", "/site");
  files.AddSymbolicLink("site/nowhere", "missing.htm");
  // A link to itself: resolving it has to give up and report kMissing instead of going round
  // forever.
  files.AddSymbolicLink("site/loop", "loop");
  files.AddSpecialFile("site/fifo");
  struct Case {
    const char* path;
    FileKind kind;
    // The kind of the last name without following it: a dangling link is kMissing above but
    // kSymbolicLink here. Links earlier in the path are still followed.
    FileKind entryKind;
    const char* canonical;  // null: names nothing
  } cases[] = {
      {"site/a.htm", FileKind::kRegular, FileKind::kRegular, "/site/a.htm"},
      {"/site/a.htm", FileKind::kRegular, FileKind::kRegular, "/site/a.htm"},
      {"./site//sub/../a.htm", FileKind::kRegular, FileKind::kRegular, "/site/a.htm"},
      {"site/missing/../a.htm", FileKind::kMissing, FileKind::kMissing, nullptr},
      {"site/a.htm/", FileKind::kMissing, FileKind::kMissing, nullptr},
      {"site/a.htm/../a.htm", FileKind::kMissing, FileKind::kMissing, nullptr},
      {"site/sub/", FileKind::kDirectory, FileKind::kDirectory, "/site/sub"},
      {"site/alias.htm", FileKind::kRegular, FileKind::kSymbolicLink, "/site/a.htm"},
      {"site/up/up/sub", FileKind::kDirectory, FileKind::kDirectory, "/site/sub"},
      {"site/nowhere", FileKind::kMissing, FileKind::kSymbolicLink, nullptr},
      {"site/loop", FileKind::kMissing, FileKind::kSymbolicLink, nullptr},
      {"site/fifo", FileKind::kOther, FileKind::kOther, "/site/fifo"},
      {"/..", FileKind::kDirectory, FileKind::kDirectory, "/"},
      {"", FileKind::kMissing, FileKind::kMissing, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files.KindOf(c.path), c.kind) << c.path;
    EXPECT_EQ(files.KindOfEntry(c.path), c.entryKind) << c.path;
    // The null test comes first because a std::string must not be built from a null pointer.
    EXPECT_EQ(files.CanonicalPath(c.path),
              c.canonical ? std::optional<std::string>(c.canonical) : std::nullopt)
        << c.path;
  }
  // Identity belongs to the file reached, so a link shares that of its target, and a link that
  // leads nowhere has none.
  EXPECT_EQ(files.IdentityOf("site/alias.htm"), files.IdentityOf("site/a.htm"));
  EXPECT_NE(files.IdentityOf("site/sub"), files.IdentityOf("site/a.htm"));
  EXPECT_EQ(files.IdentityOf("site/nowhere"), std::nullopt);
}

TEST(MemoryFileSystemTest, OpensOnlyRegularFilesOfARealFileSystem) {
  MemoryFileSystem files;
  // The literal is split because "a" and "f" are hex digits: in one piece, the escape would
  // swallow the start of "after". The line end and the 0x1A show that reading changes no bytes and
  // does not stop early.
  files.AddFile("a.htm",
                "bytes\r\n\x1A"
                "after");
  files.AddSpecialFile("fifo");
  files.AddDirectory("sub");
  files.AddPseudoFile("proc/status", "made up");
  std::string bytes;
  EXPECT_TRUE(files.ReadWholeFile("a.htm", bytes));
  EXPECT_EQ(bytes,
            "bytes\r\n\x1A"
            "after");
  // The pseudo file is refused here like the others, although CanOpenForReading says yes to it
  // below: that answer alone does not promise that OpenForReading gives a file.
  for (const char* path : {"fifo", "sub", "missing", "proc/status"}) {
    EXPECT_EQ(files.OpenForReading(path), nullptr) << path;
    EXPECT_FALSE(files.ReadWholeFile(path, bytes)) << path;
  }
  EXPECT_TRUE(files.CanOpenForReading("proc/status"));
  EXPECT_TRUE(files.IsOnPseudoFileSystem("proc/status"));
  EXPECT_FALSE(files.IsOnPseudoFileSystem("a.htm"));
  EXPECT_FALSE(files.CanOpenForReading("fifo"));
}

// As on a disk, a file that is removed while it is open can still be read.
TEST(MemoryFileSystemTest, OpenFileOutlivesItsName) {
  MemoryFileSystem files;
  files.AddFile("a.htm", "kept");
  std::unique_ptr<ReadableFile> file = files.OpenForReading("a.htm");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(files.Remove("a.htm"));
  // The name went with the first call, so a second removal has nothing to remove and reports
  // false.
  EXPECT_FALSE(files.Remove("a.htm"));
  EXPECT_EQ(file->Size(), 4u);
  std::uint8_t buffer[16];
  // The buffer holds 16 bytes but the file only 4: Read returns the count it delivered and moves
  // on, so the next call returns 0 for the end.
  EXPECT_EQ(file->Read(buffer), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "kept");
  EXPECT_EQ(file->Read(buffer), 0);
}

TEST(MemoryFileSystemTest, ListsEntriesWithTheKindsOfTheEntriesThemselves) {
  MemoryFileSystem files;
  files.AddFile("site/a.htm", "");
  // Only "sub" may show up in the listing of "site"; the file below it belongs to the next level.
  files.AddFile("site/sub/deep.htm", "");
  files.AddSymbolicLink("site/link", "sub");
  files.AddSpecialFile("site/fifo");
  files.AddFile("sitemap.xml", "");  // beside the directory, not in it
  std::vector<DirectoryEntry> entries;
  std::string error;
  ASSERT_TRUE(files.ListDirectory("site", entries, error));
  // Sorted here so that the test does not depend on the order in which entries are delivered.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  EXPECT_EQ(entries, (std::vector<DirectoryEntry>{{"a.htm", FileKind::kRegular},
                                                  {"fifo", FileKind::kOther},
                                                  {"link", FileKind::kSymbolicLink},
                                                  {"sub", FileKind::kDirectory}}));
  // The path given is followed through the link, though the same link was listed as a link above.
  // `entries` still holds four items, so the single one expected also shows that the call replaces
  // them.
  ASSERT_TRUE(files.ListDirectory("site/link", entries, error));
  EXPECT_EQ(entries, (std::vector<DirectoryEntry>{{"deep.htm", FileKind::kRegular}}));
  EXPECT_FALSE(files.ListDirectory("site/a.htm", entries, error));
  EXPECT_FALSE(error.empty());
}

TEST(MemoryFileSystemTest, RecordsEveryCallAndLetsATestActBetweenThem) {
  MemoryFileSystem files;
  files.AddFile("a.htm", "");
  // The hook runs once the answer is settled: CanOpenForReading still returns true for the file
  // removed here, and the next open fails. The Remove made inside it leaves no record, as the
  // three expected below show.
  files.afterCall = [&](Call call, std::string_view path) {
    if (call == Call::kCanOpenForReading && path == "a.htm")
      files.Remove("a.htm");
  };
  EXPECT_TRUE(files.CanOpenForReading("a.htm"));
  EXPECT_EQ(files.OpenForReading("a.htm"), nullptr);
  EXPECT_EQ(files.KindOf("b.htm"), FileKind::kMissing);
  EXPECT_EQ(files.calls, (std::vector<MemoryFileSystem::Record>{{Call::kCanOpenForReading, "a.htm"},
                                                                {Call::kOpenForReading, "a.htm"},
                                                                {Call::kKindOf, "b.htm"}}));
  // Paths are recorded and compared as the caller wrote them, so another spelling of the same file
  // counts as 0.
  EXPECT_EQ(files.CountOf(Call::kOpenForReading, "a.htm"), 1u);
  EXPECT_EQ(files.CountOf(Call::kOpenForReading, "./a.htm"), 0u);
}

// Workers trust what they read only while a file keeps its version: every
// change of a file must give another one, and nothing else may.
TEST(MemoryFileSystemTest, AFileChangedInAnyWayHasAnotherVersion) {
  MemoryFileSystem files;
  files.AddFile("/d/a.htm", "<a href=b.htm>");
  files.AddDirectory("/d/sub");
  files.AddSpecialFile("/d/fifo");
  files.AddSymbolicLink("/d/link", "a.htm");
  const std::optional<FileVersion> first = files.VersionOf("/d/a.htm");
  // Stops the test here if there is no version, since the next line dereferences it.
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->IsRegularFile());
  EXPECT_EQ(files.VersionOf("/d/link"), first);  // links are followed
  files.AddFile("/d/other.htm", "x");
  EXPECT_EQ(files.VersionOf("/d/a.htm"), first) << "another file changed";
  EXPECT_FALSE(files.VersionOf("/d/sub")->IsRegularFile());
  EXPECT_FALSE(files.VersionOf("/d/fifo")->IsRegularFile());
  EXPECT_FALSE(files.VersionOf("/d/missing"));

  // Same path, same bytes: a version drawn from size or content alone would miss this change.
  files.AddFile("/d/a.htm", "<a href=b.htm>");
  const std::optional<FileVersion> again = files.VersionOf("/d/a.htm");
  EXPECT_NE(again, first) << "put again with the same bytes";
  files.Remove("/d/a.htm");
  EXPECT_FALSE(files.VersionOf("/d/a.htm"));
  // The four are the first question, the one after the other file was added, the one after the
  // rewrite and the one after the removal. The question through "/d/link" is recorded under that
  // path and does not count.
  EXPECT_EQ(files.CountOf(MemoryFileSystem::Call::kVersionOf, "/d/a.htm"), 4u);
}

}  // namespace
}  // namespace zarvinek
