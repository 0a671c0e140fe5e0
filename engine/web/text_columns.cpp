#include "engine/web/text_columns.h"

#include <algorithm>
#include <limits>

#include "platform/codepage.h"

namespace zarvinek::web {

void ColumnCounter::Reset(std::string_view document) {
  document_ = document;
  countedTo_ = 0;
  column_ = 1;
}

WebColumn ColumnCounter::ColumnAt(std::size_t offset) {
  offset = std::min(offset, document_.size());
  if (offset < countedTo_) {
    countedTo_ = document_.find_last_of("\r\n", offset == 0 ? 0 : offset - 1);
    countedTo_ = countedTo_ == std::string_view::npos || offset == 0 ? 0 : countedTo_ + 1;
    column_ = 1;
  }
  // From the last line break before `offset`, if one came since.
  std::size_t lineBreak = document_.substr(countedTo_, offset - countedTo_).find_last_of("\r\n");
  if (lineBreak != std::string_view::npos) {
    countedTo_ += lineBreak + 1;
    column_ = 1;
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
