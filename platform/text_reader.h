// Reading a document the way a text-mode stream of the original platform
// reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/file_system.h"

namespace zarvinek {

/// Reads a file in text mode: every byte 13 is dropped, a byte 26 ends the
/// text, and a read error ends it as the end of the file does. Bytes come
/// out in large chunks, so the caller pays no call per byte; `NextByte` is
/// an inline convenience on top.
///
/// Not copyable; the file is closed by `Close`, by the next `Open` or by
/// the destructor. The buffer is kept from one file to the next.
class TextReader final {
 public:
  static constexpr int kEnd = -1;

  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  /// Opens `path` through `files` (see `FileSystem::OpenForReading`: only a
  /// regular file, never blocking). Returns false when it cannot be opened.
  /// `files` must outlive the reading.
  bool Open(FileSystem& files, std::string_view path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  /// The next stretch of text, with every byte 13 already removed. Empty
  /// once the text has ended (end of file, a byte 26, or a read error).
  /// The bytes stay valid until the next call.
  std::span<const std::uint8_t> NextChunk();

  /// The next byte of the text, or kEnd.
  int NextByte() {
    if (pos_ == end_ && !FillFromChunk())
      return kEnd;
    return *pos_++;
  }

 private:
  bool FillFromChunk();
  std::size_t ReadRaw();

  static constexpr std::size_t kBufferSize = 256 * 1024;

  std::unique_ptr<ReadableFile> file_;
  bool ended_ = true;
  std::unique_ptr<std::uint8_t[]> buffer_;
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
};

}  // namespace zarvinek
