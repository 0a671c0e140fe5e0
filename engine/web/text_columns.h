// The column of a place in a document, as editors and code review tools
// count it: 1 for the first character of a line, in UTF-16 code units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zarvinek::web {

/// Columns: 1-based; 0 for none.
using WebColumn = std::uint32_t;

/// Finds the columns of byte offsets of one document, asked in growing
/// order, each at the cost of the bytes since the last one asked: a page of
/// one long line is not counted again from its start for each link.
///
/// A line ends at an LF, a CR LF or a lone CR, as web mode counts lines. A
/// character of valid UTF-8 counts one unit, or two beyond U+FFFF (a
/// surrogate pair), and every other byte one, as the JSON report writes it
/// (\udcXX). So a column is the same whatever the reader's encoding: GitHub
/// and SARIF readers count UTF-16 code units, as JavaScript strings do. A
/// column beyond 2^32 - 1 stays there.
class ColumnCounter final {
 public:
  /// Starts over with `document`, which must outlive the counter's use.
  void Reset(std::string_view document);
  const char* document() const { return document_.data(); }

  /// The column of the byte at `offset` (at most the size of the
  /// document). An offset before the last one asked starts the count over
  /// from the start of its line.
  WebColumn ColumnAt(std::size_t offset);

 private:
  std::string_view document_;
  bool carriageReturns_ = false;  // the document holds a CR: a line may end at one
  std::size_t countedTo_ = 0;     // the offset of `column_`
  std::uint64_t column_ = 1;
};

}  // namespace zarvinek::web
