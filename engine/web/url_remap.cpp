#include "engine/web/url_remap.h"

#include <re2/re2.h>

#include "engine/web/pattern_set.h"

namespace zarvinek::web {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool UrlRemaps::Add(std::string_view rule, std::string& error) {
  while (!rule.empty() && IsBlank(rule.front()))
    rule.remove_prefix(1);
  // The blank after the pattern is needed, even before an empty
  // replacement ('\?utm_.* ' drops a query).
  std::size_t blank = rule.find_first_of(" \t");
  if (rule.empty() || blank == std::string_view::npos) {
    error = "a rule is a pattern and its replacement, separated by a space: 'REGEX REPLACEMENT'";
    return false;
  }
  std::string_view pattern = rule.substr(0, blank);
  std::string_view replacement = rule.substr(blank);
  while (!replacement.empty() && IsBlank(replacement.front()))
    replacement.remove_prefix(1);
  while (!replacement.empty() && IsBlank(replacement.back()))
    replacement.remove_suffix(1);
  std::shared_ptr<const RE2> compiled = CompiledPattern(pattern, error);
  if (compiled == nullptr)
    return false;
  std::string refused;
  if (!compiled->CheckRewriteString(re2::StringPiece(replacement.data(), replacement.size()),
                                    &refused)) {
    error = refused;
    return false;
  }
  rules_.push_back({std::move(compiled), std::string(replacement)});
  return true;
}

bool UrlRemaps::Apply(std::string_view link, std::string& out) const {
  if (rules_.empty())
    return false;
  std::string text(link);
  bool changed = false;
  for (const Rule& rule : rules_)
    changed |= RE2::GlobalReplace(&text, *rule.pattern, rule.replacement) > 0;
  if (changed)
    out = std::move(text);
  return changed;
}

}  // namespace zarvinek::web
