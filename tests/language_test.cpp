// zarvinek-check in the language of the user's locale: English unless the
// messages' locale is Czech, and then the window's own texts. Run as a
// child process, since the language is chosen once at start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/web/web_run.h"
#include "platform/codepage.h"
#include "tests/child_process.h"
#include "tests/temp_dir.h"

namespace zarvinek {
namespace {

// Every variable that may choose a language, taken away first.
const std::vector<std::string> kLocaleVariables = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};

testing::ChildResult RunIn(const testing::TempDir& dir, std::vector<std::string> environment,
                           std::vector<std::string> arguments) {
  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.unsetEnvironment = kLocaleVariables;
  options.setEnvironment = std::move(environment);
  options.arguments = {ZARVINEK_CHECK_PROGRAM};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  return testing::RunChild(options);
}

// The statistics box of the window for these counters, as UTF-8.
std::string WindowStatistics() {
  CheckTally tally;
  tally.documentsProcessed = 2;
  tally.okCount = 1;
  tally.brokenCount = 1;
  tally.deepestDepth = 1;
  return DisplayToUtf8(web::WebStatisticsText(tally));
}

TEST(LanguageTest, MessagesAndStatisticsFollowTheLocaleOfMessages) {
  testing::TempDir dir;
  dir.Write("index.html", "<a href=page.html></a>");
  dir.Write("page.html", "<a href=gone.html></a>");
  const std::string czechStatistics = WindowStatistics();
  const std::string kEnglishStatistics =
      "documents processed: 2\n"
      "links found: 2\n"
      "deepest depth reached: 1\n"
      "\n"
      "Links that are ok (*): 1\n"
      "Broken links (!): 1\n"
      "Links into the same document (#): 0\n"
      "Links not checked (:): 0\n";
  struct Case {
    std::vector<std::string> environment;
    bool czech;
  };
  std::vector<Case> cases = {
      {{}, false},
      {{"LANG=C"}, false},
      {{"LANG=C.UTF-8"}, false},
      {{"LANG=en_US.UTF-8"}, false},
      {{"LANG=cs_CZ.UTF-8"}, true},
      {{"LANG=cs_CZ"}, true},
      {{"LANG=en_US.UTF-8", "LC_MESSAGES=cs_CZ.UTF-8"}, true},
      {{"LANG=cs_CZ.UTF-8", "LC_MESSAGES=C"}, false},
      {{"LANG=cs_CZ.UTF-8", "LC_ALL=C"}, false},
      {{"LC_ALL=cs_CZ.UTF-8", "LC_MESSAGES=C"}, true},
  };
  for (const Case& c : cases) {
    std::string name = c.environment.empty() ? "(none)" : c.environment.back();
    testing::ChildResult run =
        RunIn(dir, c.environment, {"--web", "--follow", "--stats", "--summary=never", "."});
    ASSERT_TRUE(run.ExitedWith(1)) << name << ": " << run.Describe() << run.err;
    // The result line is the same in every language; the reason and the
    // statistics are not.
    std::string line = "! page.html (1): gone.html  \u2014 ";
    EXPECT_EQ(run.out, c.czech ? line + "chybí: gone.html\n\n" + czechStatistics + "\n"
                               : line + "missing: gone.html\n\n" + kEnglishStatistics)
        << name;
    testing::ChildResult usage = RunIn(dir, c.environment, {"--bogus"});
    EXPECT_EQ(usage.err, c.czech ? "zarvinek-check: neznámá volba '--bogus'\nVíce informací "
                                   "vypíše 'zarvinek-check --help'.\n"
                                 : "zarvinek-check: unknown option '--bogus'\nTry "
                                   "'zarvinek-check --help' for more information.\n")
        << name;
    testing::ChildResult nothing = RunIn(dir, c.environment, {});
    EXPECT_TRUE(nothing.ExitedWith(2)) << name;
    EXPECT_EQ(nothing.err, c.czech ? "zarvinek-check: Nezadali jste žádné soubory ke "
                                     "zkontrolování. Uveďte je za volbami příkazu.\n"
                                   : "zarvinek-check: You have given no files to check: name "
                                     "them after the options.\n")
        << name;
  }
}

// Where the Czech locale is installed, gettext takes it from the locale
// itself; the locale here is one of the test's own (localedef, of the
// package locales), found through LOCPATH.
TEST(LanguageTest, AnInstalledCzechLocale) {
  testing::TempDir dir;
  dir.Write("locales/.made-by-localedef", "");
  testing::ChildOptions define;
  define.arguments = {"/usr/bin/localedef",           "-i", "cs_CZ", "-f", "UTF-8",
                      dir.Path("locales/cs_CZ.UTF-8")};
  testing::ChildResult defined = testing::RunChild(define);
  ASSERT_TRUE(defined.ExitedWith(0)) << defined.Describe() << defined.err;
  testing::ChildResult run =
      RunIn(dir, {"LOCPATH=" + dir.Path("locales"), "LC_ALL=cs_CZ.UTF-8"}, {});
  EXPECT_TRUE(run.ExitedWith(2)) << run.Describe();
  EXPECT_EQ(run.err,
            "zarvinek-check: Nezadali jste žádné soubory ke zkontrolování. Uveďte je za volbami "
            "příkazu.\n");
}

// The question about the directory file, in the user's language; --yes
// answers it and the file is checked.
TEST(LanguageTest, TheDirectoryFileQuestionIsAskedAndAnswered) {
  testing::TempDir dir;
  dir.Write("index.html", "<a href=gone.html></a>");
  testing::ChildResult no = RunIn(dir, {"LANG=cs_CZ.UTF-8"}, {"--directory-file", "index.html"});
  EXPECT_TRUE(no.ExitedWith(2)) << no.Describe();
  EXPECT_NE(no.err.find("zarvinek-check: Nezadali jste žádné soubory ke zkontrolování, zadali "
                        "jste však soubor pro odkaz na adresář. Přejete si zkontrolovat soubor "
                        "'index.html'?\n"),
            std::string::npos)
      << no.err;
  EXPECT_EQ(no.out, "");
  testing::ChildResult yes = RunIn(dir, {}, {"--directory-file", "index.html", "--yes"});
  EXPECT_TRUE(yes.ExitedWith(1)) << yes.Describe();
  EXPECT_EQ(yes.err,
            "zarvinek-check: You have given no files to check, but you have given a file for "
            "links to directories. Do you want to check the file 'index.html'?\n");
  EXPECT_EQ(yes.out, "! index.html (1): gone.html\n");
}

}  // namespace
}  // namespace zarvinek
