#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace zarvinek {
namespace {

using testing::TempDir;

TEST(TextWriterTest, WritesLineFeedsAsCrLfAndEmptiesAnExistingFile) {
  TempDir dir;
  // The old content is longer than the new, so any tail left by Create would show in the
  // comparison.
  std::string path = dir.Write("out.txt", "old content that is longer than the new one");
  TextWriter writer;
  ASSERT_TRUE(writer.Create(path));
  writer.Write("one\n");
  writer.Write("two\nthree\n");
  // Only line feeds are changed; the byte 0xE8 goes out as it is.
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

  TextWriter no_name;
  EXPECT_FALSE(no_name.Create(""));
  EXPECT_EQ(no_name.error(), "'' cannot be created: No such file or directory");

  TextWriter missing_parent;
  EXPECT_FALSE(missing_parent.Create(dir.Path("no/such/dir/out.txt")));
  EXPECT_NE(missing_parent.error().find("out.txt"), std::string::npos);

  TextWriter full_disk;
  ASSERT_TRUE(full_disk.Create("/dev/full"));
  full_disk.Write("line\n");
  EXPECT_FALSE(full_disk.Close());
  EXPECT_NE(full_disk.error().find("/dev/full"), std::string::npos);
}

// The names in `dir`, to see that no temporary file is left.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Until Close the old file stays as it was, under its name; whatever ends
// the writing early leaves it so, and no temporary file.
TEST(TextWriterTest, FileIsReplacedOnlyByClose) {
  const std::string big(300 * 1024, 'x');  // beyond the writer's own buffer
  enum class End { kClose, kDiscard, kDestroy };
  for (End end : {End::kClose, End::kDiscard, End::kDestroy}) {
    TempDir dir;
    std::string path = dir.Write("out.txt", "old");
    {
      TextWriter writer;
      ASSERT_TRUE(writer.Create(path));
      writer.Write(big);
      EXPECT_EQ(testing::ReadFileBytes(path), "old");
      EXPECT_EQ(Names(dir).size(), 2u);  // and the temporary file
      if (end == End::kClose) {
        ASSERT_TRUE(writer.Close()) << writer.error();
      } else if (end == End::kDiscard) {
        writer.Discard();
      }
    }
    EXPECT_EQ(testing::ReadFileBytes(path), end == End::kClose ? big : "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"});
  }
}

TEST(TextWriterTest, ReplacedFileKeepsItsPermissionsAndItsSymbolicLink) {
  TempDir dir;
  std::string real = dir.Write("real.txt", "old");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  std::filesystem::create_symlink("real.txt", dir.Path("link.txt"));
  TextWriter writer;
  ASSERT_TRUE(writer.Create(dir.Path("link.txt")));
  writer.Write("new\n");
  ASSERT_TRUE(writer.Close()) << writer.error();
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.txt")));
  EXPECT_EQ(testing::ReadFileBytes(real), "new\r\n");
  struct stat file {};
  ASSERT_EQ(::stat(real.c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0640u);

  // A new file gets the permissions that the umask leaves.
  mode_t mask = ::umask(027);
  TextWriter fresh;
  ASSERT_TRUE(fresh.Create(dir.Path("new.txt")));
  ASSERT_TRUE(fresh.Close()) << fresh.error();
  ::umask(mask);
  ASSERT_EQ(::stat(dir.Path("new.txt").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0640u);
}

// A device is written as it stands: nothing to replace, and nothing to
// remove when the writing is given up.
TEST(TextWriterTest, DeviceIsWrittenDirectlyAndNeverRemoved) {
  TextWriter writer;
  ASSERT_TRUE(writer.Create("/dev/null"));
  EXPECT_EQ(writer.temporaryPath(), "");
  writer.Write("line\n");
  writer.Discard();
  EXPECT_TRUE(std::filesystem::exists("/dev/null"));
}

// A full disk, as the file size limit makes one: the old file stays.
TEST(TextWriterTest, FailedWriteLeavesTheOldFile) {
  TempDir dir;
  std::string path = dir.Write("out.txt", "old");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);  // EFBIG instead of the end of the test
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  TextWriter writer;
  bool created = writer.Create(path);
  writer.Write(std::string(300 * 1024, 'x'));
  bool closed = writer.Close();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  ASSERT_TRUE(created);
  EXPECT_FALSE(closed);
  EXPECT_NE(writer.error().find("cannot be written: File too large"), std::string::npos)
      << writer.error();
  EXPECT_EQ(testing::ReadFileBytes(path), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"});
}

// A program ended by a signal while it writes leaves the old file and no
// temporary file.
TEST(TextWriterTest, SignalThatEndsTheProgramRemovesTheTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    TempDir dir;
    std::string path = dir.Write("out.txt", "old");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TextWriter writer;
      if (!writer.Create(path))
        ::_exit(100);
      writer.Write(std::string(300 * 1024, 'x'));
      ::raise(signal);
      ::_exit(101);  // not reached: the signal ends the program
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal << ": status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(testing::ReadFileBytes(path), "old") << signal;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"}) << signal;
  }
}

}  // namespace
}  // namespace zarvinek
