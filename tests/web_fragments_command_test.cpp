// zarvinek-check --web with fragments, exclusions and a configuration file.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/check_command_fixture.h"

namespace zarvinek {
namespace {

// Runs the check command on a small site and compares its exit status and printed text, mostly to
// the byte. The constructor writes two pages; a test adds what else it needs through dir, calls
// Run with the arguments, then reads out and err. Both hold the text of the last Run alone, so
// they must be compared before the next one. A zarvinek.toml that a test writes stays in force for
// its later runs unless --no-config is given.
class WebFragmentsCommandTest : public testing::CheckCommandFixture {
 protected:
  WebFragmentsCommandTest() {
    dir.Write("public/index.html",
              "<a href=guide.html#install>Install</a>\n"
              "<a href=guide.html#usage>Usage</a>\n"
              "<a href=#nowhere>?</a>\n"
              "<a href=https://example.org/>out</a>\n");
    dir.Write("public/guide.html", "<h2 id=install>Install</h2>");
  }
};

// A broken fragment is a broken link: '!', and exit status 1, whatever its
// level in the SARIF log.
TEST_F(WebFragmentsCommandTest, ABrokenFragmentIsABrokenLink) {
  EXPECT_EQ(Run({"--web", "--summary=never", "public"}), kExitProblems);
  EXPECT_EQ(
      out.str(),
      "! public/index.html (2): guide.html#usage  \u2014 no id \"usage\" in public/guide.html\n"
      "! public/index.html (3): #nowhere  \u2014 no id \"nowhere\" in public/index.html\n");
  EXPECT_EQ(Run({"--web", "--format=json", "public"}), kExitProblems);
  EXPECT_NE(out.str().find("\"link\":\"guide.html#usage\",\"depth\":0,\"target\":"
                           "\"public/guide.html\",\"reason\":\"fragment\""),
            std::string::npos)
      << out.str();
  EXPECT_EQ(Run({"--web", "--no-fragments", "public"}), kExitClean);
  EXPECT_EQ(out.str(), "");
}

TEST_F(WebFragmentsCommandTest, SarifRuleAndLevel) {
  for (bool errors : {false, true}) {
    Args args = {"--web", "--format=sarif", "public"};
    if (errors)
      args.push_back("--fragments-are-errors");
    EXPECT_EQ(Run(args), kExitProblems);
    std::string log = out.str();
    std::string level = errors ? "error" : "warning";
    std::regex result(R"("ruleId": "broken-fragment",\s*"ruleIndex": 3,\s*"level": ")" + level);
    EXPECT_TRUE(std::regex_search(log, result)) << log;
    // A dot does not match a line end in this grammar, so \s stands beside it to get from the id
    // to the level across lines.
    std::regex rule(R"("id": "broken-fragment",(\s|.)*?"level": ")" + level);
    EXPECT_TRUE(std::regex_search(log, rule)) << log;
    // Results carry "ruleId" and rules carry "id", so this looks at results alone: a bad fragment
    // must not be logged under the rule for missing targets too.
    EXPECT_EQ(log.find("\"ruleId\": \"broken-link\""), std::string::npos) << log;
  }
}

TEST_F(WebFragmentsCommandTest, ExclusionsFromTheCommandLineAndTheFile) {
  EXPECT_EQ(Run({"--web", "--show-unchecked", "--exclude=#", "--exclude", "^https:", "public"}),
            kExitClean);
  EXPECT_EQ(out.str(),
            ": public/index.html (1): guide.html#install  \u2014 excluded by --exclude '#'\n"
            ": public/index.html (2): guide.html#usage  \u2014 excluded by --exclude '#'\n"
            ": public/index.html (3): #nowhere  \u2014 excluded by --exclude '#'\n"
            ": public/index.html (4): https://example.org/  \u2014 excluded by --exclude "
            "'^https:'\n");

  dir.Write("zarvinek.toml",
            "web = true\n"
            "exclude = [\"#usage$\", \"#nowhere\"]\n"
            "exclude-path = '^public/guide'\n");
  EXPECT_EQ(Run({"public"}), kExitClean) << out.str() << err.str();
  EXPECT_EQ(out.str(), "");
  // Links into an excluded document are tested, not its fragments.
  EXPECT_EQ(Run({"--exclude=nowhere", "--show-ok", "public"}), kExitClean);
  EXPECT_EQ(out.str(),
            "* public/index.html (1): guide.html#install\n"
            "* public/index.html (2): guide.html#usage\n");
}

TEST_F(WebFragmentsCommandTest, ExcludedDocumentsAreNoOrphans) {
  dir.Write("public/api/old.html", "");
  dir.Write("public/stray.html", "");
  EXPECT_EQ(
      Run({"--web", "--no-fragments", "--orphans=public", "--exclude-path=^public/api/", "public"}),
      kExitClean);
  EXPECT_EQ(out.str(), "\nFiles below 'public' that the run never met: 0\n");
  // Started from one page instead of the directory, the run no longer meets stray.html, which
  // nothing links to. An orphan leaves the exit status clean.
  EXPECT_EQ(Run({"--web", "--no-fragments", "--orphans=public", "--exclude-path=^public/api/",
                 "public/index.html"}),
            kExitClean);
  EXPECT_EQ(out.str(), "\nFiles below 'public' that the run never met: 1\npublic/stray.html\n");
}

TEST_F(WebFragmentsCommandTest, ABadPatternIsAUsageError) {
  EXPECT_EQ(Run({"--web", "--exclude", "a(b", "public"}), kExitTrouble);
  EXPECT_EQ(err.str(),
            "zarvinek-check: invalid pattern 'a(b' for --exclude: missing ): a(b\n"
            "Try 'zarvinek-check --help' for more information.\n");
  dir.Write("zarvinek.toml", "web = true\n\nexclude-path = ['ok', '[z-a]']\n");
  EXPECT_EQ(Run({"public"}), kExitTrouble);
  EXPECT_EQ(err.str(),
            "zarvinek-check: zarvinek.toml:3: key 'exclude-path': invalid pattern '[z-a]' for "
            "--exclude-path: invalid character class range: z-a\n");

  // A pattern of a megabyte is shown by its beginning, in both places.
  const std::string huge = "(" + std::string(1 << 20, 'a');
  // The cut comes after 60 bytes: the parenthesis and 59 letters.
  const std::string shown = "(" + std::string(59, 'a') + "...";
  EXPECT_EQ(Run({"--web", "--exclude", huge, "public"}), kExitTrouble);
  EXPECT_EQ(err.str(), "zarvinek-check: invalid pattern '" + shown +
                           "' for --exclude: missing ): " + shown +
                           "\nTry 'zarvinek-check --help' for more information.\n");
  // No UTF-8 sequence is cut in two.
  const std::string accented = std::string(59, 'a') + "\xc3\xa1" + std::string(100, 'b') + "(";
  // The two-byte letter fills bytes 60 and 61, so a cut at 60 would split it; the text shown ends
  // after byte 59 instead.
  EXPECT_EQ(Run({"--web", "--exclude", accented, "public"}), kExitTrouble);
  EXPECT_NE(err.str().find("invalid pattern '" + std::string(59, 'a') + "...' for --exclude: "),
            std::string::npos)
      << err.str();
}

TEST_F(WebFragmentsCommandTest, WebOptionsBelongToWebModeWhereverGiven) {
  EXPECT_EQ(Run({"--exclude=x", "public/index.html"}), kExitTrouble);
  EXPECT_EQ(err.str(),
            "zarvinek-check: --exclude belongs to web mode: add --web\n"
            "Try 'zarvinek-check --help' for more information.\n");
  // The file's `web = true` lets the command line give web mode's options.
  dir.Write("zarvinek.toml", "web = true\n");
  EXPECT_EQ(Run({"--no-fragments", "public"}), kExitClean) << err.str();
  // With the file ignored nothing turns web mode on, and the option accepted above is refused.
  EXPECT_EQ(Run({"--no-config", "--no-fragments", "public"}), kExitTrouble);
}

}  // namespace
}  // namespace zarvinek
