/*
 * Checks which files FindOrphanFiles reports below a directory, given the paths a run has met. The
 * fixture builds a small site on the real disk and makes its parent the working directory; each
 * test then fills a MetPaths, calls Find and compares the sorted paths and the errors.
 */
#include "cli/orphan_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

using Paths = std::vector<std::string>;

// A site with nested directories and symbolic links, in a temporary
// directory that is the working directory, so that paths are relative.
class OrphanFilesTest : public ::testing::Test {
 protected:
  OrphanFilesTest() : cwd_(dir.path()) {
    for (const char* file : {"site/index.html", "site/a.html", "site/img/logo.png",
                             "site/img/old/unused.png", "site/B.html", "outside/x.html"}) {
      dir.Write(file, "");
    }
    // The target is read from inside "site", so it leads to the sibling "outside"; x.html there
    // must never be reported.
    std::filesystem::create_directory_symlink("../outside", dir.Path("site/elsewhere"));
    std::filesystem::create_symlink("a.html", dir.Path("site/alias.html"));
    std::filesystem::create_symlink("nothing.html", dir.Path("site/dangling.html"));
    std::filesystem::create_directories(dir.Path("site/empty"));
  }

  // Clears the errors first, so that a test sees only those of its latest search.
  Paths Find(std::string_view directory, const MetPaths& met) {
    errors.clear();
    return FindOrphanFiles(files, directory, met, errors);
  }

  PosixFileSystem files;
  testing::TempDir dir;
  std::vector<MessageText> errors;

 private:
  // Declared after `dir`, because members are built in that order and this one needs its path; it
  // is also destroyed before `dir`.
  testing::ScopedWorkingDirectory cwd_;
};

// The order is by bytes: "B" (0x42) sorts before "a" (0x61). The empty directory adds nothing.
TEST_F(OrphanFilesTest, EveryFileNotMetSortedAndNotThroughDirectoryLinks) {
  MetPaths met(files, true);
  met.Add("site/index.html");
  // Neither the directory link nor the dangling link is a regular file;
  // the link to a file is one.
  EXPECT_EQ(Find("site", met), (Paths{"site/B.html", "site/a.html", "site/alias.html",
                                      "site/img/logo.png", "site/img/old/unused.png"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(OrphanFilesTest, PathsMeetInTheirCanonicalForm) {
  MetPaths met(files, true);
  met.Add("./site/index.html");
  met.Add("site/img/../img/logo.png");
  met.Add(dir.Path("site/img/old/unused.png"));  // absolute
  met.Add("site/alias.html");                    // and so the file it leads to
  // Results begin with the directory as it was given, "./site/" here and an absolute path below,
  // while the comparison uses canonical paths.
  EXPECT_EQ(Find("./site/", met), (Paths{"./site/B.html"}));
  EXPECT_EQ(Find(dir.Path("site"), met), (Paths{dir.Path("site/B.html")}));
}

TEST_F(OrphanFilesTest, UnderTheRunsCaseRule) {
  for (bool caseSensitive : {true, false}) {
    MetPaths met(files, caseSensitive);
    for (const char* path : {"SITE/INDEX.HTML", "site/a.html", "site/b.html", "site/img/LOGO.png",
                             "site/img/old/unused.png"}) {
      met.Add(path);
    }
    // With case respected, three of the spellings met match no file, so B.html, logo.png and
    // index.html remain. alias.html is in neither list, because it leads to a.html, which was met.
    Paths expected =
        caseSensitive ? Paths{"site/B.html", "site/img/logo.png", "site/index.html"} : Paths{};
    EXPECT_EQ(Find("site", met), expected) << caseSensitive;
  }
}

TEST_F(OrphanFilesTest, DirectoryThatCannotBeReadIsNamed) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads every directory";
  std::filesystem::permissions(dir.Path("site/img/old"), std::filesystem::perms::none);
  MetPaths met(files, true);
  // One unreadable directory does not end the search: its neighbour logo.png is still reported,
  // and the directory is named in the errors.
  EXPECT_EQ(Find("site/img", met), Paths{"site/img/logo.png"});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].English().starts_with("'site/img/old' cannot be read"))
      << errors[0].English();
  // Gives the owner access again, without which nothing inside the directory could be listed or
  // removed.
  std::filesystem::permissions(dir.Path("site/img/old"), std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace zarvinek
