#include "platform/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/test_util.h"

namespace zarvinek {
namespace {

using testing::TempDir;

// Everything that is not a regular file "cannot be opened", and no case may
// block: a FIFO without a writer would hang a blocking open forever.
class NotAFileTest : public ::testing::Test {
 protected:
  PosixFileSystem files;
  TempDir dir;
  std::string fifo = dir.Path("fifo");
  std::string socketPath = dir.Path("sock");
  std::string directory = dir.MakeDirectory("sub");
  std::string dangling = dir.Path("dangling");
  std::string loop = dir.Path("loop");
  std::string missing = dir.Path("missing.htm");

  void SetUp() override {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.Path("nowhere"), dangling);
    std::filesystem::create_symlink(loop, loop);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  }
};

TEST_F(NotAFileTest, OpenTestAndReaderRefuseWithoutBlocking) {
  for (const std::string& path :
       {fifo, socketPath, directory, dangling, loop, missing, std::string(),
        std::string("/dev/null"), std::string("/dev/zero")}) {
    EXPECT_FALSE(files.CanOpenForReading(path)) << path;
    EXPECT_EQ(files.OpenForReading(path), nullptr) << path;
  }
}

TEST_F(NotAFileTest, OnlyADirectoryIsADirectory) {
  EXPECT_TRUE(files.IsDirectory(directory));
  EXPECT_TRUE(files.IsDirectory(dir.Path("sub/../sub")));
  std::string linkToDirectory = dir.Path("link");
  std::filesystem::create_directory_symlink(directory, linkToDirectory);
  EXPECT_TRUE(files.IsDirectory(linkToDirectory));
  for (const std::string& path : {fifo, socketPath, dangling, loop, missing, std::string()}) {
    EXPECT_FALSE(files.IsDirectory(path)) << path;
  }
  EXPECT_FALSE(files.IsDirectory(dir.Write("file.htm", "x")));
}

TEST(PosixFileSystemTest, RegularFileAndLinkToItOpen) {
  PosixFileSystem files;
  TempDir dir;
  std::string file = dir.Write("page.htm", "x");
  std::string link = dir.Path("alias.htm");
  std::filesystem::create_symlink(file, link);
  EXPECT_TRUE(files.CanOpenForReading(file));
  EXPECT_TRUE(files.CanOpenForReading(link));
  EXPECT_TRUE(files.CanOpenForReading(dir.Write("empty.htm", "")));
}

}  // namespace
}  // namespace zarvinek
