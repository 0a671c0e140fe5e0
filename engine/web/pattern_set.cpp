#include "engine/web/pattern_set.h"

#include <re2/re2.h>

namespace zarvinek::web {

bool PatternSet::Add(std::string_view pattern, std::string& error) {
  RE2::Options options;
  options.set_log_errors(false);  // the caller reports the error itself
  auto compiled =
      std::make_shared<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  if (!compiled->ok()) {
    error = compiled->error();
    return false;
  }
  patterns_.push_back(std::move(compiled));
  return true;
}

bool PatternSet::Matches(std::string_view text) const {
  return MatchingPattern(text) != nullptr;
}

const std::string* PatternSet::MatchingPattern(std::string_view text) const {
  re2::StringPiece piece(text.data(), text.size());
  for (const std::shared_ptr<const RE2>& pattern : patterns_) {
    if (RE2::PartialMatch(piece, *pattern))
      return &pattern->pattern();
  }
  return nullptr;
}

}  // namespace zarvinek::web
