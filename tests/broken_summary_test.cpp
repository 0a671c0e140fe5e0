#include "cli/broken_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/terminal_colour.h"
#include "tests/check_command_fixture.h"

namespace zarvinek {
namespace {

// Four broken targets: one missing file linked six times from five pages,
// two fragments that name no id (one into the page itself), and one more
// missing file.
class BrokenSummaryTest : public testing::CheckCommandFixture {
 protected:
  BrokenSummaryTest() {
    dir.Write("index.html",
              "<a href=gone.html></a>\n"
              "<a href=gone.html></a>\n"
              "<a href=a.html#nope></a>\n"
              "<a href=a.html></a><a href=b.html></a><a href=c.html></a><a href=d.html></a>\n"
              "<a href=other.html></a>\n");
    dir.Write("a.html", "<p id=note><a href=gone.html></a>\n<a href=#nota></a>");
    for (const char* page : {"b.html", "c.html", "d.html"})
      dir.Write(page, "<a href=gone.html></a>");
  }

  static constexpr const char* kSummary =
      "\n"
      "gone.html \u2014 missing \u2014 6 links on 5 pages: index.html (1), a.html (1), b.html (1), "
      "\u2026\n"
      "a.html#nope \u2014 no such id (did you mean \"note\"?) \u2014 1 link on 1 page: "
      "index.html (3)\n"
      "other.html \u2014 missing \u2014 1 link on 1 page: index.html (5)\n"
      "a.html#nota \u2014 no such id (did you mean \"note\"?) \u2014 1 link on 1 page: a.html "
      "(2)\n"
      "broken links: 9; broken targets: 4; pages with broken links: 5 of 5\n";
};

// The most linked target first, the others in the order met; a page is
// named once, and three at most.
TEST_F(BrokenSummaryTest, TargetsTheMostLinkedFirstThenTheTotals) {
  EXPECT_EQ(Run({"--web", "--follow", "index.html"}), kExitProblems);
  const std::string lines =
      "! index.html (1): gone.html  \u2014 missing: gone.html\n"
      "! index.html (2): gone.html  \u2014 missing: gone.html\n"
      "! index.html (3): a.html#nope  \u2014 no id \"nope\" in a.html (did you mean \"note\"?)\n"
      "! index.html (5): other.html  \u2014 missing: other.html\n"
      "! a.html (1): gone.html  \u2014 missing: gone.html\n"
      "! a.html (2): #nota  \u2014 no id \"nota\" in a.html (did you mean \"note\"?)\n"
      "! b.html (1): gone.html  \u2014 missing: gone.html\n"
      "! c.html (1): gone.html  \u2014 missing: gone.html\n"
      "! d.html (1): gone.html  \u2014 missing: gone.html\n";
  EXPECT_EQ(out.str(), lines + kSummary);
  EXPECT_EQ(Run({"--web", "--follow", "--summary=never", "index.html"}), kExitProblems);
  EXPECT_EQ(out.str(), lines);
  // Nothing broken: no summary, unless it is asked for always.
  EXPECT_EQ(Run({"--web", "b.html", "--exclude=gone"}), kExitClean);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(Run({"--web", "--summary", "always", "b.html", "--exclude=gone"}), kExitClean);
  EXPECT_EQ(out.str(), "\nbroken links: 0; broken targets: 0; pages with broken links: 0 of 1\n");
  // Reports have their own ends.
  EXPECT_EQ(Run({"--web", "--follow", "--format=json", "--summary=always", "index.html"}),
            kExitProblems);
  EXPECT_EQ(out.str().find("broken targets"), std::string::npos);
}

TEST_F(BrokenSummaryTest, ResultLinesGroupedByTargetOrByPage) {
  EXPECT_EQ(Run({"--web", "--follow", "--group-by=target", "--summary=never", "-o", "lines.txt",
                 "index.html"}),
            kExitProblems);
  EXPECT_EQ(out.str(),
            "! gone.html  \u2014 missing\n"
            "    index.html (1): gone.html\n"
            "    index.html (2): gone.html\n"
            "    a.html (1): gone.html\n"
            "    b.html (1): gone.html\n"
            "    c.html (1): gone.html\n"
            "    d.html (1): gone.html\n"
            "! a.html#nope  \u2014 no such id (did you mean \"note\"?)\n"
            "    index.html (3): a.html#nope\n"
            "! other.html  \u2014 missing\n"
            "    index.html (5): other.html\n"
            "! a.html#nota  \u2014 no such id (did you mean \"note\"?)\n"
            "    a.html (2): #nota\n");
  // The result file keeps the lines as they came.
  EXPECT_TRUE(testing::ReadFileBytes(dir.Path("lines.txt"))
                  .starts_with("! index.html (1): gone.html\r\n! index.html (2): gone.html\r\n"));

  EXPECT_EQ(Run({"--web", "--follow", "--group-by=page", "--summary=never", "--show-ok", "a.html",
                 "b.html"}),
            kExitProblems);
  EXPECT_EQ(out.str(),
            "a.html\n"
            "  ! (1): gone.html  \u2014 missing: gone.html\n"
            "  ! (2): #nota  \u2014 no id \"nota\" in a.html (did you mean \"note\"?)\n"
            "b.html\n"
            "  ! (1): gone.html  \u2014 missing: gone.html\n");
  EXPECT_EQ(Run({"--group-by=page", "index.html"}), kExitTrouble);
  EXPECT_EQ(err.str(),
            "zarvinek-check: --group-by belongs to web mode: add --web\n"
            "Try 'zarvinek-check --help' for more information.\n");
  EXPECT_EQ(Run({"--web", "--group-by=site", "index.html"}), kExitTrouble);
  EXPECT_TRUE(
      err.str().starts_with("zarvinek-check: --group-by takes target, page or none, not 'site'\n"))
      << err.str();
}

// Counts for people: in threes.
TEST(GroupedNumberTest, CountsInThrees) {
  for (const auto& [number, text] : {std::pair<Count, std::string>{0, "0"},
                                     {999, "999"},
                                     {1000, "1,000"},
                                     {1451, "1,451"},
                                     {123456789, "123,456,789"},
                                     {-1234, "-1,234"}}) {
    EXPECT_EQ(GroupedNumber(number), text);
  }
}

}  // namespace
}  // namespace zarvinek
