// Rules that rewrite the links of a run before they are checked
// (--remap 'REGEX REPLACEMENT'): a link to the production site checked
// against a staging copy, an old address against its new one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace zarvinek::web {

/// Rewriting rules, applied in the order added. Copies share the compiled
/// patterns, which are never changed; `Apply` may be called from several
/// threads at once.
class UrlRemaps final {
 public:
  /// Adds the rule `rule`: an RE2 pattern, whitespace, and its replacement
  /// (which may be empty), in which \0 is the whole match and \1 to \9
  /// its groups. The first blank ends the pattern, so a pattern writes one
  /// of its own as \s or \x20. False with
  /// `error` set when the rule has no replacement, the pattern is invalid
  /// or the replacement names a group that the pattern lacks; the rules
  /// are then unchanged.
  bool Add(std::string_view rule, std::string& error);

  /// Rewrites `link` by every rule in turn, each replacing every match of
  /// its pattern in what the rules before it left, into `out`. False (and
  /// `out` unchanged) when no rule matched.
  bool Apply(std::string_view link, std::string& out) const;

  bool empty() const { return rules_.empty(); }

 private:
  struct Rule {
    std::shared_ptr<const re2::RE2> pattern;
    std::string replacement;
  };
  std::vector<Rule> rules_;
};

}  // namespace zarvinek::web
