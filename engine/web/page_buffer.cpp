#include "engine/web/page_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

namespace zarvinek::web {
namespace {

// What a buffer grows by at least when a file is larger than it said (or
// did not say).
constexpr std::size_t kStep = 256 * 1024;

}  // namespace

bool PageBuffer::Read(FileSystem& files, std::string_view path) {
  size_ = 0;
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path);
  return file != nullptr && ReadAll(*file);
}

bool PageBuffer::ReadAll(ReadableFile& file) {
  size_ = 0;
  tooLarge_ = false;
  // Room for the size told and one byte more, so that the read that finds
  // the end needs no room of its own.
  std::optional<std::uint64_t> told = file.Size();
  if (told && *told >= std::numeric_limits<std::size_t>::max()) {
    tooLarge_ = true;
    return false;
  }
  if (told && capacity_ < *told + 1 && !Reallocate(std::size_t(*told + 1), 0))
    return false;
  for (;;) {
    // A file larger than it said: the buffer doubles.
    if (size_ == capacity_ && !Reallocate(std::max(2 * capacity_, capacity_ + kStep), size_))
      return false;
    std::ptrdiff_t got =
        file.Read({reinterpret_cast<std::uint8_t*>(data_.get()) + size_, capacity_ - size_});
    if (got == 0)
      return true;
    if (got < 0)
      return false;
    size_ += std::size_t(got);
  }
}

bool PageBuffer::Reallocate(std::size_t capacity, std::size_t keep) {
  try {
    if (keep == 0) {
      // The old bytes go first, so that the page never costs both.
      data_.reset();
      capacity_ = 0;
      data_ = std::make_unique_for_overwrite<char[]>(capacity);
    } else {
      std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(capacity);
      std::memcpy(grown.get(), data_.get(), keep);
      data_ = std::move(grown);
    }
  } catch (const std::bad_alloc&) {
    // Only this page is too large: the room goes back, so that the run
    // has what it had before for the pages that follow.
    data_.reset();
    capacity_ = 0;
    size_ = 0;
    tooLarge_ = true;
    return false;
  }
  capacity_ = capacity;
  return true;
}

}  // namespace zarvinek::web
