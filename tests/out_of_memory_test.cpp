// Memory that runs out while the document list grows: zarvinek-check ends
// with a message and exit status 2, never with a crash, and leaves no
// half-written result file. Needs the ordinary build: the sanitizers
// reserve more address space than the limit allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/child_process.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

TEST(OutOfMemoryTest, ListThatOutgrowsTheAddressSpaceEndsWithAMessage) {
#ifdef ZARVINEK_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit of this test";
#endif
  testing::TempDir dir;
  // 100,000 distinct targets of some 500 bytes each: a list of more than
  // 50 MB, well beyond the limit below.
  {
    std::ofstream doc(dir.Path("doc.htm"), std::ios::binary);
    const std::string name(500, 'n');
    for (int i = 0; i < 100000; ++i)
      doc << "<IMG SRC=" << name << i << ".png>\n";
  }
  testing::ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.addressSpaceLimit = 32u << 20;
  options.out = testing::ChildOutput::kDrop;
  for (bool withResultFile : {false, true}) {
    options.arguments = {ZARVINEK_CHECK_PROGRAM, "doc.htm"};
    if (withResultFile)
      options.arguments.insert(options.arguments.end(), {"-o", "results.txt"});
    testing::ChildResult result = testing::RunChild(options);
    ASSERT_TRUE(result.exited) << result.Describe();
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_TRUE(result.err.ends_with("zarvinek-check: out of memory\n")) << result.err;
    if (withResultFile) {
      EXPECT_FALSE(std::filesystem::exists(dir.Path("results.txt")));
      EXPECT_NE(result.err.find("'results.txt'"), std::string::npos) << result.err;
    }
  }
}

}  // namespace
}  // namespace zarvinek
