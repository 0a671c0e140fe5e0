// What a web run found broken, gathered for the summary after its result
// lines and for result lines grouped by target or by page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
/// fragment of a page. Texts are the bytes that the verdicts hold. A site
/// may hold hundreds of thousands of broken targets, so a target costs its
/// name, its counts and its first three places; every link's place is kept
/// only for the lines grouped by target.
class BrokenSummary final {
 public:
  /// `everyPlace`: keep the place of every link, for WriteByTarget.
  explicit BrokenSummary(bool everyPlace = false) : everyPlace_(everyPlace) {}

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
  /// links. REQUIRES: constructed with `everyPlace`.
  void WriteByTarget(std::ostream& out, const TerminalColour& colour) const;

 private:
  static constexpr std::size_t kPlacesShown = 3;
  static constexpr std::uint32_t kNoPage = ~std::uint32_t{0};

  struct Place {
    std::uint32_t page;  // in pages_
    std::int64_t line;
  };
  struct Target {
    std::string_view name;  // the file, the URL, or the page and its fragment
    std::uint32_t reason;   // in reasons_
    std::uint32_t lastPage = kNoPage;
    Count links = 0;
    Count pages = 0;
    std::size_t placesShown = 0;
    Place places[kPlacesShown];  // the first link on each of its first pages
  };
  struct LinkPlace {
    std::uint32_t target;
    Place place;
    std::string_view link;
  };

  /// Bytes kept for the run in blocks that never move, so that views of
  /// them stay valid as more are kept.
  class TextStore final {
   public:
    std::string_view Keep(std::string_view text);

   private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t left_ = 0;
    char* next_ = nullptr;
  };

  std::uint32_t PageOf(std::string_view document);
  std::uint32_t ReasonOf(const LinkVerdict& verdict);
  std::vector<const Target*> InOrder() const;

  bool everyPlace_;
  TextStore texts_;
  std::vector<Target> targets_;
  std::unordered_map<std::string_view, std::uint32_t> targetIndex_;
  std::vector<std::string_view> pages_;  // the pages that hold a broken link
  std::unordered_map<std::string_view, std::uint32_t> pageIndex_;
  std::vector<std::string> reasons_;
  std::unordered_map<std::string, std::uint32_t> reasonIndex_;
  // Each (target, page) met, so that a page that comes back counts once.
  std::unordered_set<std::uint64_t> targetPages_;
  std::vector<LinkPlace> linkPlaces_;  // with everyPlace_ only
  Count links_ = 0;
};

/// 1455 as "1,455" (in Czech "1 455"): counts for people.
std::string GroupedNumber(Count number);

}  // namespace zarvinek
