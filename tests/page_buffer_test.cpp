#include "engine/web/page_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/memory_file_system.h"

namespace zarvinek::web {
namespace {

// A file that tells a size of its own choosing, which may not be what its
// reads give (a file that grows or shrinks meanwhile), and hands out at
// most `chunk` bytes a read.
class ScriptedFile final : public ReadableFile {
 public:
  ScriptedFile(std::string bytes, std::optional<std::uint64_t> told, std::size_t chunk)
      : bytes_(std::move(bytes)), told_(told), chunk_(chunk) {}

  std::ptrdiff_t Read(std::span<std::uint8_t> buffer) override {
    if (failAt && position_ >= *failAt)
      return -1;
    std::size_t count = std::min({buffer.size(), chunk_, bytes_.size() - position_});
    std::memcpy(buffer.data(), bytes_.data() + position_, count);
    position_ += count;
    return std::ptrdiff_t(count);
  }
  std::optional<std::uint64_t> Size() override { return told_; }

  std::optional<std::size_t> failAt;  // reads fail from this position on

 private:
  std::string bytes_;
  std::optional<std::uint64_t> told_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

// Bytes that differ from their neighbours, so that a byte in the wrong place
// shows.
std::string Pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = char((i * 131 + seed) % 251);
  return bytes;
}

constexpr std::size_t kAll = std::size_t(-1);

TEST(PageBufferTest, AFileIsReadWholeWhateverSizeItTells) {
  struct Case {
    const char* what;
    std::size_t size;
    std::optional<std::uint64_t> told;
    std::size_t chunk;
  };
  const Case cases[] = {
      {"the size told", 1000000, 1000000, kAll},
      {"the size told, short reads", 1000000, 1000000, 4099},
      {"no size told", 1000000, std::nullopt, kAll},
      {"no size told, short reads", 300000, std::nullopt, 7777},
      {"grew after telling", 1000000, 1000, kAll},
      {"grew by one byte", 5000, 4999, kAll},
      {"told nothing but holds bytes", 600000, 0, kAll},
      {"shrank after telling", 1000, 1000000, kAll},
      {"empty", 0, 0, kAll},
      {"empty, no size told", 0, std::nullopt, kAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = Pattern(c.size, unsigned(c.size));
    ScriptedFile file(bytes, c.told, c.chunk);
    PageBuffer buffer;
    ASSERT_TRUE(buffer.ReadAll(file));
    EXPECT_TRUE(buffer.bytes() == bytes) << buffer.bytes().size() << " bytes read";
  }
}

// The point of the size told: room for the page and no more, where a
// buffer that doubles as it fills may take twice the page.
TEST(PageBufferTest, APageWhoseSizeIsToldCostsAboutItsSize) {
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{262145}, std::size_t{3000000}}) {
    ScriptedFile file(Pattern(size, 1), size, kAll);
    PageBuffer buffer;
    ASSERT_TRUE(buffer.ReadAll(file));
    EXPECT_EQ(buffer.bytes().size(), size);
    EXPECT_EQ(buffer.capacity(), size + 1);
  }
}

TEST(PageBufferTest, AFailedReadIsReported) {
  ScriptedFile file(Pattern(100000, 2), 100000, 1000);
  file.failAt = 5000;
  PageBuffer buffer;
  EXPECT_FALSE(buffer.ReadAll(file));
  EXPECT_EQ(buffer.bytes(), Pattern(100000, 2).substr(0, 5000));
}

// The memory of a page serves the next one; a larger page after it gets
// room of its own, without bytes of the pages before.
TEST(PageBufferTest, TheBufferServesPageAfterPage) {
  MemoryFileSystem files;
  const std::string big = Pattern(2000000, 3), small = Pattern(1000, 4),
                    bigger = Pattern(3000000, 5);
  files.AddFile("big.html", big);
  files.AddFile("small.html", small);
  files.AddFile("bigger.html", bigger);
  PageBuffer buffer;
  ASSERT_TRUE(buffer.Read(files, "big.html"));
  EXPECT_TRUE(buffer.bytes() == big);
  ASSERT_TRUE(buffer.Read(files, "small.html"));
  EXPECT_TRUE(buffer.bytes() == small);
  EXPECT_EQ(buffer.capacity(), big.size() + 1);
  ASSERT_TRUE(buffer.Read(files, "bigger.html"));
  EXPECT_TRUE(buffer.bytes() == bigger);
  EXPECT_EQ(buffer.capacity(), bigger.size() + 1);
  EXPECT_FALSE(buffer.Read(files, "missing.html"));
  EXPECT_TRUE(buffer.bytes().empty());
}

}  // namespace
}  // namespace zarvinek::web
