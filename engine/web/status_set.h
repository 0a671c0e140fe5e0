// The HTTP statuses that make an external link ok: `--accept 200..299,403`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/message_text.h"

namespace zarvinek::web {

/// A set of HTTP statuses, written as codes and ranges separated by commas:
/// "200..299,403,429". Copyable; cheap to ask.
class StatusSet final {
 public:
  /// 200..299, the statuses of success.
  StatusSet();

  /// The set that `text` writes, or false with `error` set (quoting the
  /// part that is wrong). A code is a number from 100 to 999; a range
  /// "FROM..TO" has FROM <= TO; blanks around the parts are allowed, an
  /// empty part is not.
  static bool Parse(std::string_view text, StatusSet& set, MessageText& error);

  bool Contains(int status) const;

  /// The set written as Parse reads it, ranges merged and in order.
  std::string Text() const;

  bool operator==(const StatusSet&) const = default;

 private:
  struct Range {
    int first;
    int last;
    bool operator==(const Range&) const = default;
  };
  std::vector<Range> ranges_;  // in order, neither overlapping nor adjacent
};

}  // namespace zarvinek::web
