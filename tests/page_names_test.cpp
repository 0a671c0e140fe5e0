/*
 * Checks which file names are taken for something that is no page, first by asking NamesNoPage
 * about bare paths, then by running the whole command on such files. The command tests read the
 * exit status together with both output streams, so a file that was passed over can be told from
 * one that was read and found clean.
 */
#include "cli/page_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/check_command_fixture.h"

namespace zarvinek {
namespace {

TEST(PageNamesTest, NamesOfFilesThatAreNoPages) {
  struct Case {
    std::string path;
    bool noPage;
  };
  std::vector<Case> cases = {
      {"README.md", true},      {"docs/intro.rst", true}, {"notes.TXT", true},
      {"img/Logo.PNG", true},   {"site.css", true},       {"index.html", false},
      {"index.htm", false},     {"page.xhtml", false},    {"page.php", false},
      {"Makefile", false},      {".md", false},           {"docs.md/index.html", false},
      {"archive.tar.gz", true}, {"v1.2", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NamesNoPage(c.path), c.noPage) << c.path;
}

class NoPageFileTest : public testing::CheckCommandFixture {
 protected:
  NoPageFileTest() {
    dir.Write("README.md", "[a link](gone.html)");
    dir.Write("index.html", "<a href=gone.html>");
    dir.Write("notes.md/index.html", "<a href=../index.html>");  // a directory so named
  }
};

// Named in one line and passed over (web mode reads Markdown, and only
// names the others); with nothing else to check the run has checked
// nothing.
TEST_F(NoPageFileTest, IsNamedAndNotChecked) {
  dir.Write("notes.txt", "<a href=gone.html>");
  struct Case {
    const char* mode;
    const char* file;
  };
  for (const Case& c : {Case{"--follow", "README.md"}, Case{"--web", "notes.txt"}}) {
    const std::string named =
        std::string("zarvinek-check: ") + c.file + " is not an HTML page: not checked\n";
    // With the only file passed over, the run ends in trouble, not clean. Adding index.html below
    // keeps the same notice, but its broken link now decides the status.
    EXPECT_EQ(Run({c.mode, c.file}), kExitTrouble) << c.mode;
    EXPECT_EQ(err.str(), named);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(Run({c.mode, c.file, "index.html"}), kExitProblems) << c.mode;
    EXPECT_EQ(err.str(), named);
    EXPECT_TRUE(out.str().starts_with("! index.html (1): gone.html")) << out.str();
  }
  EXPECT_EQ(Run({"--web", "README.md"}), kExitProblems) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_TRUE(out.str().starts_with("! README.md (1): gone.html")) << out.str();
  // The name ends in .md, yet it is a directory, so it is neither read as Markdown nor passed
  // over.
  EXPECT_EQ(Run({"--web", "notes.md"}), kExitClean) << err.str();
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace zarvinek
