#include "engine/web/text_columns.h"

#include <string.h>

#include <algorithm>
#include <limits>

#include "platform/codepage.h"

namespace zarvinek::web {

void ColumnCounter::Reset(std::string_view document) {
  document_ = document;
  carriageReturns_ = document.find('\r') != std::string_view::npos;
  countedTo_ = 0;
  column_ = 1;
}

namespace {

// The last LF or CR in [from, to), or null. memrchr passes over the text
// between two links many bytes at a time.
const char* LastLineBreak(const char* from, const char* to, bool carriageReturns) {
  std::size_t size = std::size_t(to - from);
  const void* lineFeed = size == 0 ? nullptr : memrchr(from, '\n', size);
  if (!carriageReturns)
    return static_cast<const char*>(lineFeed);
  const char* after = lineFeed == nullptr ? from : static_cast<const char*>(lineFeed);
  const void* carriageReturn =
      after == to ? nullptr : memrchr(after, '\r', std::size_t(to - after));
  if (carriageReturn != nullptr)
    return static_cast<const char*>(carriageReturn);
  return static_cast<const char*>(lineFeed);
}

}  // namespace

WebColumn ColumnCounter::ColumnAt(std::size_t offset) {
  offset = std::min(offset, document_.size());
  const char* text = document_.data();
  if (offset < countedTo_) {
    const char* lineBreak = LastLineBreak(text, text + offset, carriageReturns_);
    countedTo_ = lineBreak == nullptr ? 0 : std::size_t(lineBreak - text) + 1;
    column_ = 1;
  }
  // From the last line break before `offset`, if one came since.
  if (const char* lineBreak = LastLineBreak(text + countedTo_, text + offset, carriageReturns_)) {
    countedTo_ = std::size_t(lineBreak - text) + 1;
    column_ = 1;
  }
  unsigned char high = 0;  // mostly ASCII: a byte a unit
  for (std::size_t at = countedTo_; at < offset; ++at)
    high |= static_cast<unsigned char>(text[at]);
  if (high < 0x80) {
    column_ += offset - countedTo_;
    countedTo_ = offset;
  }
  std::size_t at = countedTo_;
  while (at < offset) {
    auto byte = static_cast<unsigned char>(document_[at]);
    if (byte < 0x80) {
      ++at;
      ++column_;
      continue;
    }
    std::size_t length = Utf8SequenceLength(document_, at);
    // A sequence that goes past `offset` is counted whole: `offset` lies
    // inside one character only when a caller asks so.
    at += length == 0 ? 1 : length;
    column_ += length == 4 ? 2 : 1;
  }
  countedTo_ = at;
  return static_cast<WebColumn>(
      std::min<std::uint64_t>(column_, std::numeric_limits<WebColumn>::max()));
}

}  // namespace zarvinek::web
