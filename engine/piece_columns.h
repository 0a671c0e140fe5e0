// The columns of places in a document that is read in pieces, counted as
// the pieces go by, so that no piece has to be kept for a later one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarvinek {

/// Counts the column of a place in a document fed in pieces: 1 for the
/// first byte after a line feed (the only line break that the line numbers
/// count), in UTF-16 code units of the bytes read as UTF-8. A character of
/// valid UTF-8 counts one unit, two beyond U+FFFF, and every other byte one,
/// so a character cut by the end of a piece is counted as if whole. Places
/// are asked in growing order, each at the cost of the bytes since the last.
class PieceColumns final {
 public:
  /// The next piece, [begin, end), begins; the one before has been finished.
  void StartPiece(const std::uint8_t* begin, const std::uint8_t* end);
  /// Counts on to the end of the current piece.
  void FinishPiece() { CountTo(end_); }

  /// The column of the byte at `at`, inside the current piece or at its
  /// end, and not before the place last asked. A character begun before
  /// `at` and not yet complete counts one unit for each of its bytes.
  std::uint64_t ColumnAt(const std::uint8_t* at) {
    CountTo(at);
    return column_ + sequenceTaken_;
  }
  /// Grows by one at each line feed that has been counted past.
  std::uint64_t lines() const { return lines_; }

 private:
  void CountTo(const std::uint8_t* to);
  void Step(std::uint8_t byte);

  const std::uint8_t* counted_ = nullptr;  // the bytes before it are counted
  const std::uint8_t* end_ = nullptr;
  std::uint64_t column_ = 1;  // of the first byte at `counted_` not part of an open character
  std::uint64_t lines_ = 0;
  // The character that the bytes counted last have begun: how many of its
  // bytes came and are still to come, the range its next byte must lie in,
  // and its units once complete.
  std::uint8_t sequenceTaken_ = 0;
  std::uint8_t sequenceNeeded_ = 0;
  std::uint8_t nextLeast_ = 0x80;
  std::uint8_t nextMost_ = 0xBF;
  std::uint8_t sequenceUnits_ = 1;
};

}  // namespace zarvinek
