// The buffer that web mode reads each page into, whole, for its tokenizer.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/file_system.h"

namespace zarvinek::web {

/// The bytes of the last page read. A page whose size the file system
/// tells is read into room for that size, so that it costs about its own
/// size; the memory serves the next page and is never given back, so the
/// largest page of a run sets what the buffer costs. A file that grows or
/// shrinks while it is read is read whole all the same, up to the end that
/// its reads find. Not copyable.
class PageBuffer final {
 public:
  PageBuffer() = default;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  /// Reads the whole file at `path`, opened as FileSystem::OpenForReading
  /// opens it. False when it cannot be opened, a read fails or the page
  /// does not fit in memory (tooLarge()).
  bool Read(FileSystem& files, std::string_view path);

  /// Reads `file` from where it stands to its end. False when a read
  /// fails (bytes() then holds what was read before) or when no room for
  /// the page can be had (tooLarge(), bytes() empty).
  bool ReadAll(ReadableFile& file);

  /// What the last Read or ReadAll read; holds until the next one.
  std::string_view bytes() const { return {data_.get(), size_}; }

  /// Whether the last read failed because the page does not fit in
  /// memory: a sparse file of 200 GB says so of itself before it is read.
  /// The run goes on with the other pages.
  bool tooLarge() const { return tooLarge_; }

  /// How many bytes the buffer has room for.
  std::size_t capacity() const { return capacity_; }

 private:
  // New room of `capacity` bytes, the first `keep` bytes of the old kept.
  // False, with the old room given back, when the memory cannot be had.
  bool Reallocate(std::size_t capacity, std::size_t keep);

  std::unique_ptr<char[]> data_;  // never zeroed: only what a read wrote is looked at
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  bool tooLarge_ = false;
};

}  // namespace zarvinek::web
