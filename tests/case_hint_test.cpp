#include "cli/case_hint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

TEST(CaseHintTest, ExistingFileThatDiffersOnlyInCase) {
  testing::TempDir dir;
  testing::ScopedWorkingDirectory cwd(dir.path());
  dir.Write("site/ok.html", "");
  dir.Write("site/Docs/Guide.HTML", "");
  dir.Write("site/twice/readme.txt", "");
  dir.Write("site/twice/README.txt", "");
  dir.MakeDirectory("site/folder");
  struct Case {
    std::string target;
    std::optional<std::string> hint;
  } cases[] = {
      {"site/Ok.html", "site/ok.html"},
      {"site/OK.HTML", "site/ok.html"},
      {"site/docs/guide.html", "site/Docs/Guide.HTML"},  // a directory too
      {"./site/../site/docs/Guide.html", "./site/../site/Docs/Guide.HTML"},
      {dir.Path("site/OK.html"), dir.Path("site/ok.html")},  // absolute
      {"site/twice/Readme.txt", "site/twice/README.txt"},    // the first in byte order
      {"site/ok.html", std::nullopt},                        // it exists: no hint
      {"site/missing.html", std::nullopt},
      {"site/ok.htm", std::nullopt},  // not only case
      {"site/nodir/ok.html", std::nullopt},
      {"site/Folder", std::nullopt},  // a directory is no file
      {"", std::nullopt},
  };
  PosixFileSystem files;
  CaseHintFinder finder(files);
  for (const Case& c : cases)
    EXPECT_EQ(finder.Find(c.target), c.hint) << c.target;
}

// A big directory is read once, however the links spell its path: a new
// spelling is no new directory.
TEST(CaseHintTest, EachDirectoryIsReadOnceWhateverItsSpelling) {
  MemoryFileSystem files;
  files.AddFile("big/Page.html", "");
  files.AddFile("big/other.html", "");
  CaseHintFinder finder(files);
  for (std::string_view target :
       {"big/page.html", "big//page.html", "big///page.html", "./big/page.html", "big/./page.html",
        "big/../big/page.html", "/big/page.html"}) {
    std::string expected(target.substr(0, target.size() - std::string_view("page.html").size()));
    EXPECT_EQ(finder.Find(target), expected + "Page.html") << target;
  }
  EXPECT_EQ(files.CountOf(MemoryFileSystem::Call::kListDirectory), 1u);
}

}  // namespace
}  // namespace zarvinek
