/*
 * Compiles patterns with RE2 and searches texts for them. Add stores only what compiled, so
 * matching never meets a refused pattern; a refusal comes back as a message in which PatternError
 * has shortened the quoted part. Matching tries the patterns in the order they were added and
 * stops at the first hit.
 */
#include "engine/web/pattern_set.h"

#include <re2/re2.h>

namespace zarvinek::web {

std::shared_ptr<const RE2> CompiledPattern(std::string_view pattern, std::string& error) {
  RE2::Options options;
  options.set_log_errors(false);  // the caller reports the error itself
  auto compiled =
      std::make_shared<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  if (!compiled->ok()) {
    error = PatternError(*compiled);
    return nullptr;
  }
  return compiled;
}

bool PatternSet::Add(std::string_view pattern, std::string& error) {
  std::shared_ptr<const RE2> compiled = CompiledPattern(pattern, error);
  if (compiled == nullptr)
    return false;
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

// Up to 80 bytes stay whole; 81 bytes become at most 60 and the dots.
std::string ShortenedPattern(std::string_view pattern) {
  constexpr std::size_t kShown = 60;
  if (pattern.size() <= kShown + 20)
    return std::string(pattern);
  std::size_t end = kShown;
  // Steps back while the first byte left out continues a character: if one fills bytes 59 to 61,
  // the cut moves from 60 to 59.
  while (end > 0 && (static_cast<unsigned char>(pattern[end]) & 0xC0) == 0x80)
    --end;
  return std::string(pattern.substr(0, end)) + "...";
}

std::string PatternError(const re2::RE2& refused) {
  // RE2 says "WHAT: PART", PART the piece of the pattern at fault, which
  // may be all of it.
  std::string error = refused.error();
  const std::string& part = refused.error_arg();
  if (!part.empty() && error.size() > part.size() && error.ends_with(part))
    error.replace(error.size() - part.size(), part.size(), ShortenedPattern(part));
  return error;
}

}  // namespace zarvinek::web
