/*
 * Checks and lower-cases host patterns, and picks for a host the one rule that fits it most
 * closely.
 */
#include "engine/web/host_settings.h"

#include "platform/ascii_case.h"

namespace zarvinek::web {

bool IsHostPattern(std::string_view pattern, std::string& lowered, MessageText& error) {
  std::string_view name = pattern.starts_with("*.") ? pattern.substr(2) : pattern;
  // "[]" is too short to count as bracketed and "*.[::1]" is ruled out, so in both the '[' fails
  // the character check below.
  bool bracketed =
      name.size() > 2 && name.front() == '[' && name.back() == ']' && !pattern.starts_with("*.");
  bool valid = !name.empty();
  for (char c : bracketed ? name.substr(1, name.size() - 2) : name) {
    bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (bracketed)
      valid = valid && (letterOrDigit || c == ':' || c == '.');
    else
      valid = valid && (letterOrDigit || c == '-' || c == '.' || c == '_');
  }
  if (!valid) {
    error = EnglishMessage(
        "'%s' is no host pattern: write a host name (github.com), '*.' before one for the names "
        "below it (*.github.io) or an IP address ([::1] for IPv6)",
        {std::string(pattern)});
    return false;
  }
  // RuleOfHost compares bytes as they are, so it needs this form; on failure `lowered` stays
  // untouched.
  lowered = LoweredAscii(pattern);
  return true;
}

const HostRule* RuleOfHost(std::span<const HostRule> rules, std::string_view host) {
  const HostRule* best = nullptr;
  std::size_t bestLength = 0;
  for (const HostRule& rule : rules) {
    std::string_view pattern = rule.pattern;
    if (pattern == host)
      return &rule;
    if (!pattern.starts_with("*."))
      continue;
    std::string_view suffix = pattern.substr(1);  // ".github.io"
    // The suffix keeps its dot, so "notgithub.io" does not match "*.github.io". For
    // "a.b.github.io", ".b.github.io" (12) beats ".github.io" (10) in either order; of equal
    // patterns the first stays.
    if (host.size() > suffix.size() && host.ends_with(suffix) && suffix.size() > bestLength) {
      best = &rule;
      bestLength = suffix.size();
    }
  }
  return best;
}

}  // namespace zarvinek::web
