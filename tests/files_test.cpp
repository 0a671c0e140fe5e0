#include "platform/files.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_util.h"

namespace zarvinek {
namespace {

using testing::TempDir;

TEST(TextWriterTest, WritesLineFeedsAsCrLfAndEmptiesAnExistingFile) {
  TempDir dir;
  std::string path = dir.Write("out.txt", "old content that is longer than the new one");
  TextWriter writer;
  ASSERT_TRUE(writer.Create(path));
  writer.Write("one\n");
  writer.Write("two\nthree\n");
  writer.Write("\xE8\n");
  ASSERT_TRUE(writer.Close()) << writer.error();
  EXPECT_EQ(testing::ReadFileBytes(path), "one\r\ntwo\r\nthree\r\n\xE8\r\n");
}

TEST(TextWriterTest, FailuresNameTheFile) {
  TempDir dir;
  TextWriter into_directory;
  EXPECT_FALSE(into_directory.Create(dir.path().string()));
  EXPECT_NE(into_directory.error().find(dir.path().string()), std::string::npos);
  EXPECT_FALSE(into_directory.Close());

  TextWriter missing_parent;
  EXPECT_FALSE(missing_parent.Create(dir.Path("no/such/dir/out.txt")));
  EXPECT_NE(missing_parent.error().find("out.txt"), std::string::npos);

  TextWriter full_disk;
  ASSERT_TRUE(full_disk.Create("/dev/full"));
  full_disk.Write("line\n");
  EXPECT_FALSE(full_disk.Close());
  EXPECT_NE(full_disk.error().find("/dev/full"), std::string::npos);
}

}  // namespace
}  // namespace zarvinek
