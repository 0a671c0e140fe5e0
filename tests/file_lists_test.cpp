#include "cli/file_lists.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/check_command_fixture.h"

namespace zarvinek {
namespace {

using Files = std::vector<std::string>;

TEST(FileListsTest, ListsAreReadInTheOrderGiven) {
  testing::TempDir dir;
  const std::string list = dir.Write("list.txt", "from list.html\r\n\n  spaced.html\nlast.html");
  struct Case {
    Files files;
    Files lists;
    Files expanded;
  };
  const std::vector<Case> cases = {
      {{"a.html", "-", "b.html"}, {}, {"a.html", "in1.html", "in 2.html", "b.html"}},
      {{"a.html"}, {list}, {"a.html", "from list.html", "  spaced.html", "last.html"}},
      {{}, {"-", list}, {"in1.html", "in 2.html", "from list.html", "  spaced.html", "last.html"}},
      // Standard input is read once, however often it is named.
      {{"-", "-"}, {"-"}, {"in1.html", "in 2.html"}},
      {{"a.html"}, {}, {"a.html"}},
  };
  for (const Case& c : cases) {
    CommandLine commandLine;
    commandLine.files = c.files;
    commandLine.fileLists = c.lists;
    std::istringstream in("in1.html\r\n\r\nin 2.html\n");
    std::string error;
    EXPECT_TRUE(ExpandFileLists(commandLine, in, error)) << error;
    EXPECT_EQ(commandLine.files, c.expanded);
  }
}

TEST(FileListsTest, AListThatCannotBeReadIsAnError) {
  testing::TempDir dir;
  dir.Write("sub/page.html", "");
  for (const std::string& list :
       {(dir.path() / "missing.txt").string(), (dir.path() / "sub").string()}) {
    CommandLine commandLine;
    commandLine.fileLists = {list};
    std::istringstream in;
    std::string error;
    EXPECT_FALSE(ExpandFileLists(commandLine, in, error)) << list;
    EXPECT_EQ(error, "--files-from: cannot read the list of files '" + list + "'");
  }
}

// Standard input of zarvinek-check, for a run in this process.
class StandardInput {
 public:
  explicit StandardInput(std::string text) : text_(std::move(text)) {
    saved_ = std::cin.rdbuf(text_.rdbuf());
  }
  ~StandardInput() { std::cin.rdbuf(saved_); }

 private:
  std::istringstream text_;
  std::streambuf* saved_;
};

class FileListCommandTest : public testing::CheckCommandFixture {
 protected:
  FileListCommandTest() {
    dir.Write("a.html", "<a href=gone.html>");
    dir.Write("docs/README.md", "[up](../a.html) [x](nowhere.md)\n");
    dir.Write("list.txt", "a.html\ndocs/README.md\n");
  }
};

TEST_F(FileListCommandTest, ChecksTheFilesThatAListNames) {
  {
    StandardInput in("docs/README.md\na.html\n");
    EXPECT_EQ(Run({"--web", "--summary=never", "-"}), kExitProblems) << err.str();
  }
  EXPECT_EQ(out.str(),
            "! docs/README.md (1): nowhere.md  \u2014 missing: docs/nowhere.md\n"
            "! a.html (1): gone.html  \u2014 missing: gone.html\n");
  EXPECT_EQ(Run({"--web", "--summary=never", "--files-from", "list.txt"}), kExitProblems)
      << err.str();
  EXPECT_EQ(out.str(),
            "! a.html (1): gone.html  \u2014 missing: gone.html\n"
            "! docs/README.md (1): nowhere.md  \u2014 missing: docs/nowhere.md\n");
  EXPECT_EQ(Run({"--files-from=gone.txt", "a.html"}), kExitTrouble);
  EXPECT_EQ(err.str(), "zarvinek-check: --files-from: cannot read the list of files 'gone.txt'\n");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace zarvinek
