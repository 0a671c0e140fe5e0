// Patterns that the user writes to leave links or documents out of a run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace zarvinek::web {

/// `pattern` (UTF-8) compiled by RE2, or null with `error` set to RE2's
/// message (as PatternSet::Add sets it) when it is not a valid pattern.
std::shared_ptr<const re2::RE2> CompiledPattern(std::string_view pattern, std::string& error);

/// Regular expressions in RE2's syntax, which matches in time linear in the
/// text whatever the pattern, so that no pattern from a configuration file
/// can stall a run. A text matches the set when any pattern matches
/// anywhere in it (anchor with ^ and $ for the whole text). Copies share
/// the compiled patterns, which are never changed; `Matches` may be called
/// from several threads at once.
class PatternSet final {
 public:
  /// Adds `pattern` (UTF-8). False with `error` set to RE2's message (for
  /// example "missing ): (a", the part of the pattern that it quotes cut
  /// as ShortenedPattern cuts it) when it is not a valid pattern; the set
  /// is then unchanged.
  bool Add(std::string_view pattern, std::string& error);

  /// Whether some pattern matches in `text`.
  bool Matches(std::string_view text) const;

  /// The first pattern (as given to Add) that matches in `text`; null
  /// when none does. It lives as long as the set.
  const std::string* MatchingPattern(std::string_view text) const;

  bool empty() const { return patterns_.empty(); }

 private:
  std::vector<std::shared_ptr<const re2::RE2>> patterns_;
};

/// `pattern` as a message quotes it: whole when it is short, or else its
/// first 60 bytes (never part of a UTF-8 sequence) and "...", so that a
/// pattern of a megabyte does not fill the terminal.
std::string ShortenedPattern(std::string_view pattern);

/// RE2's message for a pattern that it refuses, the part of the pattern
/// that it quotes shortened so.
std::string PatternError(const re2::RE2& refused);

}  // namespace zarvinek::web
