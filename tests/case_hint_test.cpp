#include "cli/case_hint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

}  // namespace
}  // namespace zarvinek
