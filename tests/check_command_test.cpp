#include "cli/check_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace zarvinek {
namespace {

using Args = std::vector<std::string>;

// A small site in a temporary directory, which is the working directory
// for the test, so that the paths in the result lines are those given.
class CheckCommandTest : public ::testing::Test {
 protected:
  CheckCommandTest() : cwd_(dir.path()) {
    dir.Write("index.html",
              "<A HREF=\"page.html\">\n<IMG SRC=\"logo.png\">\n<A HREF=\"#top\">\n"
              "<A HREF=\"mailto:jana@example.cz\">\n<A HREF=\"sub/\">");
    dir.Write("page.html", "<A HREF=\"index.html\"><A HREF=\"missing.html\">");
    dir.Write("logo.png", "");
    dir.Write("sub/index.html", "<IMG SRC=\"../logo.png\">");
    dir.Write("clean.html", "<IMG SRC=logo.png>");
  }

  int Run(const Args& args) {
    out.str({});
    err.str({});
    return RunCheckCommand(args, out, err);
  }

  testing::TempDir dir;
  std::ostringstream out;
  std::ostringstream err;

 private:
  testing::ScopedWorkingDirectory cwd_;
};

TEST_F(CheckCommandTest, FollowShowAllStats) {
  EXPECT_EQ(Run({"--follow", "--show-all", "--stats", "index.html"}), kExitProblems);
  EXPECT_EQ(out.str(),
            "* index.html (1): page.html\n"
            "* index.html (2): logo.png\n"
            "# index.html (3): #top\n"
            ": index.html (4): mailto:jana@example.cz\n"
            "! index.html (5): sub/\n"
            "@ page.html (1): index.html\n"
            "! page.html (1): missing.html\n"
            "\n"
            "prozkoumaných souborů: 2\n"
            "nalezených odkazů: 7\n"
            "maximální dosažená hloubka: 2\n"  // missing.html, recorded at depth 2
            "\n"
            "Odkazy v pořádku (*): 2\n"
            "Vadné odkazy (!): 2\n"
            "Odkazy do téhož dokumentu (#): 1\n"
            "Nezkontrolované odkazy (:): 1\n"
            "Dříve zkontrolované odkazy (@): 1\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(CheckCommandTest, DirectoryFileDepthAndListedFiles) {
  EXPECT_EQ(Run({"--depth", "1", "--directory-file", "sub/index.html", "--list-files",
                 "--show-depth", "index.html"}),
            kExitProblems);
  EXPECT_EQ(out.str(),
            "index.html\n"
            "page.html\n"
            "1! page.html (1): missing.html\n"
            "sub/index.html\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(CheckCommandTest, CleanSiteExitsZero) {
  EXPECT_EQ(Run({"--follow", "clean.html"}), kExitClean);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "");
}

TEST_F(CheckCommandTest, DocumentThatCannotBeOpenedIsReportedAndTheRunGoesOn) {
  EXPECT_EQ(Run({"--list-files", "nosuch.html", "clean.html"}), kExitProblems);
  EXPECT_EQ(out.str(), "nosuch.html\nclean.html\n");
  EXPECT_EQ(err.str(), "zarvinek-check: Nelze otevřít vstupní HTML soubor 'nosuch.html'.\n");
}

TEST_F(CheckCommandTest, CaseSensitiveAlsoForTheFiles) {
  EXPECT_EQ(Run({"--list-files", "clean.html", "CLEAN.HTML"}), kExitClean);
  EXPECT_EQ(out.str(), "clean.html\n");
  EXPECT_EQ(Run({"--case-sensitive", "--list-files", "clean.html", "CLEAN.HTML"}), kExitProblems);
  EXPECT_EQ(out.str(), "clean.html\nCLEAN.HTML\n");
}

TEST_F(CheckCommandTest, NoFileGiven) {
  EXPECT_EQ(Run({"--stats"}), kExitTrouble);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "zarvinek-check: Nezadali jste žádné soubory ke zkontrolování. Můžete tak učinit "
            "kliknutím na tlačítko 'Přidat soubor…'\n");

  EXPECT_EQ(Run({"--directory-file", "sub/index.html", "-o", "out.txt"}), kExitTrouble);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(err.str().starts_with(
      "zarvinek-check: Nezadali jste žádné soubory ke zkontrolování, zadali jste však soubor pro "
      "odkaz na adresář. Přejete si zkontrolovat soubor 'sub/index.html'?\n"))
      << err.str();
  EXPECT_NE(err.str().find("--yes"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.txt")));

  EXPECT_EQ(Run({"--directory-file", "sub/index.html", "--yes", "--list-files", "--show-ok"}),
            kExitClean);
  EXPECT_EQ(out.str(), "sub/index.html\n* sub/index.html (1): ../logo.png\n");
}

TEST_F(CheckCommandTest, UsageErrors) {
  for (const Args& args : {Args{"--bogus", "index.html"}, Args{"index.html", "--depth"}, Args{"-o"},
                           Args{"--follow=1", "index.html"}}) {
    EXPECT_EQ(Run(args), kExitTrouble) << args[0];
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(err.str().starts_with("zarvinek-check: ")) << err.str();
    EXPECT_NE(err.str().find("--help"), std::string::npos) << err.str();
  }
}

TEST_F(CheckCommandTest, OutputFileGetsCarriageReturnLineFeed) {
  dir.Write("multi.html", "<A HREF=\"a\nb.html\"><A HREF=index.html>");
  EXPECT_EQ(Run({"-o", "out.txt", "--show-ok", "multi.html"}), kExitProblems);
  EXPECT_EQ(out.str(), "! multi.html (2): a\nb.html\n* multi.html (2): index.html\n");
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("out.txt")),
            "! multi.html (2): a\r\nb.html\r\n* multi.html (2): index.html\r\n");
}

TEST_F(CheckCommandTest, OutputFileThatCannotBeWritten) {
  dir.MakeDirectory("results");
  EXPECT_EQ(Run({"-o", "results", "index.html"}), kExitTrouble);
  EXPECT_EQ(out.str(), "");  // refused before the run
  EXPECT_TRUE(err.str().starts_with("zarvinek-check: 'results' cannot be created")) << err.str();

  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(Run({"--output=/dev/full", "index.html"}), kExitTrouble);
  EXPECT_NE(out.str(), "");  // the lines still reach standard output
  EXPECT_TRUE(err.str().starts_with("zarvinek-check: '/dev/full' cannot be written")) << err.str();
}

TEST_F(CheckCommandTest, StandardOutputThatFails) {
  out.setstate(std::ios::badbit);
  EXPECT_EQ(RunCheckCommand(Args{"index.html"}, out, err), kExitTrouble);
  EXPECT_NE(err.str().find("standard output"), std::string::npos) << err.str();
}

TEST_F(CheckCommandTest, HelpAndVersion) {
  EXPECT_EQ(Run({"--help"}), kExitClean);
  EXPECT_TRUE(out.str().starts_with("Usage: zarvinek-check [OPTION]... FILE...\n"));
  EXPECT_EQ(Run({"--version"}), kExitClean);
  EXPECT_TRUE(out.str().starts_with("zarvinek-check "));
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace zarvinek
