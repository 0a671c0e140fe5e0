// A run over a site of 100,000 documents, linked in a chain (the depth
// reaches 99,999) and in a wide tree: it finishes, with every document
// checked once and every counter right.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "tests/site_generator.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

using testing::SiteShape;

TEST(LargeSiteTest, HundredThousandDocuments) {
  constexpr std::size_t kDocuments = 100000;
  struct Case {
    SiteShape shape;
    const char* name;
    std::size_t deepest;
    std::size_t links;  // A links and image links
  } cases[] = {
      // the index and pages 1 to N-2 link to the next; every page to the logo
      {SiteShape::kChain, "chain", kDocuments - 1, (kDocuments - 1) + kDocuments},
      // the index links to its 316 sections; a section to the logo and to
      // its pages; a page to the logo and back to the index
      {SiteShape::kWideTree, "wide tree", 2, 316 + 316 + 3 * (kDocuments - 1 - 316)},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    testing::ScopedWorkingDirectory cwd(dir.path());
    testing::WriteSite("site", c.shape, kDocuments);
    std::ostringstream out, err;
    EXPECT_EQ(RunCheckCommand(std::vector<std::string>{"--follow", "--stats", "site/index.htm"},
                              out, err),
              kExitClean)
        << c.name;
    EXPECT_EQ(err.str(), "") << c.name;
    // Each document and the logo open once; every other link meets one
    // of them again.
    EXPECT_EQ(out.str(), "\ndocuments processed: " + std::to_string(kDocuments) +
                             "\nlinks found: " + std::to_string(c.links) +
                             "\ndeepest depth reached: " + std::to_string(c.deepest) +
                             "\n\nLinks that are ok (*): " + std::to_string(kDocuments) +
                             "\nBroken links (!): 0\nLinks into the same document (#): 0" +
                             "\nLinks not checked (:): 0\nLinks checked before (@): " +
                             std::to_string(c.links - kDocuments) + "\n")
        << c.name;
  }
}

}  // namespace
}  // namespace zarvinek
