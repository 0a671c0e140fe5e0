// What a web run found broken, gathered for the summary after its result
// lines and for result lines grouped by target or by page.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cli/terminal_colour.h"
#include "engine/check_host.h"

namespace zarvinek {

/// How --group-by lists the result lines.
enum class GroupBy { kNone, kTarget, kPage };

/// When --summary writes the summary.
enum class SummaryWhen { kNever, kAuto, kAlways };

/// Every broken link of a run, by what it misses: a file, a URL, or a
/// fragment of a page. Texts are the bytes that the verdicts hold.
class BrokenSummary final {
 public:
  /// A '!' verdict.
  void Add(const LinkVerdict& verdict);

  bool empty() const { return targets_.empty(); }

  /// The targets, the most linked first (the first met first among those
  /// linked as often), each with its reason, its counts of links and of
  /// pages and up to three places, then a line of totals; `pagesChecked`
  /// is the count of pages that the run read.
  void Write(std::ostream& out, Count pagesChecked, const TerminalColour& colour) const;

  /// The result lines as --group-by target lists them: a line for each
  /// target, in the order of the summary, then one line for each of its
  /// links.
  void WriteByTarget(std::ostream& out, const TerminalColour& colour) const;

 private:
  struct Place {
    std::string document;
    std::int64_t line;
    std::string link;
  };
  struct Target {
    std::string name;  // the file, the URL, or the page and its fragment
    std::string reason;
    Count links = 0;
    std::vector<Place> places;  // every place, in the order met
  };

  std::vector<const Target*> InOrder() const;

  std::vector<Target> targets_;
  std::unordered_map<std::string, std::size_t> index_;
  Count links_ = 0;
  std::unordered_set<std::string> pages_;  // the pages that hold a broken link
};

/// 1455 as "1,455" (in Czech "1 455"): counts for people.
std::string GroupedNumber(Count number);

}  // namespace zarvinek
