#include "platform/files.h"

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

std::string ReadAllBytewise(const std::string& path) {
  TextReader reader;
  EXPECT_TRUE(reader.Open(path));
  std::string text;
  for (int b = reader.NextByte(); b != TextReader::kEnd; b = reader.NextByte()) {
    text.push_back(static_cast<char>(b));
  }
  return text;
}

std::string ReadAllChunked(const std::string& path) {
  TextReader reader;
  EXPECT_TRUE(reader.Open(path));
  std::string text;
  for (auto chunk = reader.NextChunk(); !chunk.empty(); chunk = reader.NextChunk()) {
    text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  }
  return text;
}

struct TextCase {
  const char* name;
  std::string bytes;
  std::string text;
};

TEST(TextReaderTest, DropsCarriageReturnsAndStopsAtByte26) {
  const TextCase cases[] = {
      {"empty", "", ""},
      {"plain", "a\nb", "a\nb"},
      {"crlf", "a\r\nb\r\n", "a\nb\n"},
      {"lone and doubled cr", "\ra\r\rb\n\r", "ab\n"},
      {"byte 26 ends the text",
       std::string("ab\x1A"
                   "cd\r\n",
                   6),
       "ab"},
      {"byte 26 first",
       std::string("\x1A"
                   "abc",
                   4),
       ""},
      {"nul is an ordinary byte", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"high bytes pass", "\xE8\xFF\x80", "\xE8\xFF\x80"},
  };
  TempDir dir;
  for (const TextCase& c : cases) {
    std::string path = dir.Write("t.htm", c.bytes);
    EXPECT_EQ(ReadAllBytewise(path), c.text) << c.name;
    EXPECT_EQ(ReadAllChunked(path), c.text) << c.name;
  }
}

TEST(TextReaderTest, LargeFileAcrossManyBuffers) {
  std::string bytes;
  std::string text;
  for (int i = 0; i < 300000; ++i) {
    bytes += "line " + std::to_string(i) + "\r\n";
    text += "line " + std::to_string(i) + "\n";
  }
  bytes += '\x1A';
  bytes += "after the end";
  TempDir dir;
  std::string path = dir.Write("big.htm", bytes);
  EXPECT_EQ(ReadAllBytewise(path), text);
  EXPECT_EQ(ReadAllChunked(path), text);
}

TEST(TextReaderTest, MixedByteAndChunkReads) {
  TempDir dir;
  std::string path = dir.Write("t.htm", "ab\r\ncd");
  TextReader reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(reader.NextByte(), 'a');
  auto rest = reader.NextChunk();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest.data()), rest.size()), "b\ncd");
  EXPECT_EQ(reader.NextByte(), TextReader::kEnd);
  EXPECT_TRUE(reader.NextChunk().empty());
}

TEST(TextReaderTest, ReopensForAnotherFile) {
  TempDir dir;
  std::string first = dir.Write("a.htm", "first");
  std::string second = dir.Write("b.htm", "second");
  TextReader reader;
  ASSERT_TRUE(reader.Open(first));
  EXPECT_EQ(reader.NextByte(), 'f');
  ASSERT_TRUE(reader.Open(second));
  EXPECT_EQ(reader.NextByte(), 's');
}

// Everything that is not a regular file "cannot be opened", and no case may
// block: a FIFO without a writer would hang a blocking open forever.
class NotAFileTest : public ::testing::Test {
 protected:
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
    EXPECT_FALSE(CanOpenForReading(path)) << path;
    TextReader reader;
    EXPECT_FALSE(reader.Open(path)) << path;
    EXPECT_EQ(reader.NextByte(), TextReader::kEnd);
  }
}

TEST_F(NotAFileTest, OnlyADirectoryIsADirectory) {
  EXPECT_TRUE(IsDirectory(directory));
  EXPECT_TRUE(IsDirectory(dir.Path("sub/../sub")));
  std::string linkToDirectory = dir.Path("link");
  std::filesystem::create_directory_symlink(directory, linkToDirectory);
  EXPECT_TRUE(IsDirectory(linkToDirectory));
  for (const std::string& path : {fifo, socketPath, dangling, loop, missing, std::string()}) {
    EXPECT_FALSE(IsDirectory(path)) << path;
  }
  EXPECT_FALSE(IsDirectory(dir.Write("file.htm", "x")));
}

TEST(CanOpenForReadingTest, RegularFileAndLinkToIt) {
  TempDir dir;
  std::string file = dir.Write("page.htm", "x");
  std::string link = dir.Path("alias.htm");
  std::filesystem::create_symlink(file, link);
  EXPECT_TRUE(CanOpenForReading(file));
  EXPECT_TRUE(CanOpenForReading(link));
  EXPECT_TRUE(CanOpenForReading(dir.Write("empty.htm", "")));
}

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
