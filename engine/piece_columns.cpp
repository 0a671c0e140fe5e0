#include "engine/piece_columns.h"

#include <string.h>

namespace zarvinek {

void PieceColumns::StartPiece(const std::uint8_t* begin, const std::uint8_t* end) {
  counted_ = begin;
  end_ = end;
}

void PieceColumns::CountTo(const std::uint8_t* to) {
  if (to <= counted_)
    return;
  // Only the bytes after the last line feed matter: memrchr passes over
  // the others many bytes at a time.
  if (const void* lineFeed = memrchr(counted_, '\n', std::size_t(to - counted_))) {
    const auto* after = static_cast<const std::uint8_t*>(lineFeed) + 1;
    lines_ += 1;
    column_ = 1;
    sequenceTaken_ = 0;
    sequenceNeeded_ = 0;
    counted_ = after;
  }
  // Mostly ASCII, a byte a unit: a loop that the compiler makes wide.
  std::uint8_t high = 0;
  for (const std::uint8_t* p = counted_; p < to; ++p)
    high |= *p;
  if (high < 0x80 && sequenceNeeded_ == 0) {
    column_ += std::uint64_t(to - counted_);
    counted_ = to;
    return;
  }
  for (const std::uint8_t* p = counted_; p < to; ++p) {
    if (*p < 0x80 && sequenceNeeded_ == 0) {
      ++column_;
      continue;
    }
    Step(*p);
  }
  counted_ = to;
}

void PieceColumns::Step(std::uint8_t byte) {
  if (sequenceNeeded_ != 0) {
    if (byte >= nextLeast_ && byte <= nextMost_) {
      ++sequenceTaken_;
      nextLeast_ = 0x80;
      nextMost_ = 0xBF;
      if (--sequenceNeeded_ == 0) {
        column_ += sequenceUnits_;
        sequenceTaken_ = 0;
      }
      return;
    }
    // A broken character: each of its bytes counts one, and this byte
    // begins anew.
    column_ += sequenceTaken_;
    sequenceTaken_ = 0;
    sequenceNeeded_ = 0;
  }
  // The leading bytes of valid UTF-8 and the range of the byte after each:
  // no overlong form, no surrogate, nothing beyond U+10FFFF.
  std::uint8_t needed = 0;
  std::uint8_t least = 0x80;
  std::uint8_t most = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed = 2;
    least = byte == 0xE0 ? 0xA0 : 0x80;
    most = byte == 0xED ? 0x9F : 0xBF;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed = 3;
    least = byte == 0xF0 ? 0x90 : 0x80;
    most = byte == 0xF4 ? 0x8F : 0xBF;
  }
  if (needed == 0) {
    ++column_;
    return;
  }
  sequenceTaken_ = 1;
  sequenceNeeded_ = needed;
  nextLeast_ = least;
  nextMost_ = most;
  sequenceUnits_ = needed == 3 ? 2 : 1;
}

}  // namespace zarvinek
