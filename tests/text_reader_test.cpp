#include "platform/text_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_file_system.h"

namespace zarvinek {
namespace {

std::string ReadAllBytewise(FileSystem& files, const std::string& path) {
  TextReader reader;
  EXPECT_TRUE(reader.Open(files, path));
  std::string text;
  for (int b = reader.NextByte(); b != TextReader::kEnd; b = reader.NextByte()) {
    text.push_back(static_cast<char>(b));
  }
  return text;
}

std::string ReadAllChunked(FileSystem& files, const std::string& path) {
  TextReader reader;
  EXPECT_TRUE(reader.Open(files, path));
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
  MemoryFileSystem files;
  for (const TextCase& c : cases) {
    files.AddFile("t.htm", c.bytes);
    EXPECT_EQ(ReadAllBytewise(files, "t.htm"), c.text) << c.name;
    EXPECT_EQ(ReadAllChunked(files, "t.htm"), c.text) << c.name;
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
  MemoryFileSystem files;
  files.AddFile("big.htm", bytes);
  EXPECT_EQ(ReadAllBytewise(files, "big.htm"), text);
  EXPECT_EQ(ReadAllChunked(files, "big.htm"), text);
}

TEST(TextReaderTest, MixedByteAndChunkReads) {
  MemoryFileSystem files;
  files.AddFile("t.htm", "ab\r\ncd");
  TextReader reader;
  ASSERT_TRUE(reader.Open(files, "t.htm"));
  EXPECT_EQ(reader.NextByte(), 'a');
  auto rest = reader.NextChunk();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest.data()), rest.size()), "b\ncd");
  EXPECT_EQ(reader.NextByte(), TextReader::kEnd);
  EXPECT_TRUE(reader.NextChunk().empty());
}

TEST(TextReaderTest, ReopensForAnotherFile) {
  MemoryFileSystem files;
  files.AddFile("a.htm", "first");
  files.AddFile("b.htm", "second");
  TextReader reader;
  ASSERT_TRUE(reader.Open(files, "a.htm"));
  EXPECT_EQ(reader.NextByte(), 'f');
  ASSERT_TRUE(reader.Open(files, "b.htm"));
  EXPECT_EQ(reader.NextByte(), 's');
  EXPECT_FALSE(reader.Open(files, "missing.htm"));
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.NextByte(), TextReader::kEnd);
}

}  // namespace
}  // namespace zarvinek
