// What zarvinek-check keeps during a run grows with the distinct things it
// counts, not with the links that name them: half a million links to one
// target cost --orphans nothing that a single link does not. Needs the
// ordinary build: the sanitizers' own memory hides the figures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/child_process.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

TEST(GrowthTest, OrphansOfOneTargetLinkedAtEveryLineStayFlat) {
#ifdef ZARVINEK_SANITIZED
  GTEST_SKIP() << "the sanitizers' memory hides what the run keeps";
#endif
  testing::TempDir dir;
  dir.Write("x.png", "");
  dir.Write("one.htm", "<IMG SRC=x.png>\n");
  {
    // With --depth 0 no target is recorded in the list, so each link tests
    // the image anew.
    std::ofstream doc(dir.Path("many.htm"), std::ios::binary);
    for (int i = 0; i < 500000; ++i)
      doc << "<IMG SRC=x.png>\n";
  }
  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.out = testing::ChildOutput::kDrop;
  options.arguments = {ZARVINEK_CHECK_PROGRAM, "--depth", "0", "--orphans", ".", "one.htm"};
  const testing::ChildResult one = testing::RunChild(options);
  options.arguments = {ZARVINEK_CHECK_PROGRAM, "--depth", "0", "--orphans", ".", "many.htm"};
  const testing::ChildResult many = testing::RunChild(options);
  ASSERT_TRUE(many.ExitedWith(0)) << many.Describe() << "\n" << many.err;
  // A copy of the target per link would be some 16 MB.
  EXPECT_LT(many.peakResidentKb, one.peakResidentKb + 4 * 1024)
      << many.peakResidentKb << " kB against " << one.peakResidentKb << " kB";
}

}  // namespace
}  // namespace zarvinek
