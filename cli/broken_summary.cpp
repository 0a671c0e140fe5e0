/*
 * Gathers the broken links of a run under their targets and prints them, either as a summary with
 * totals or as one block of links per target. Add turns each verdict into small indexes of its
 * target, reason and page, and the text store holds the bytes that the records and most of the map
 * keys view. Both writers take the order of targets from InOrder and turn the indexes back into
 * text, escaping it only then. They print what has been added so far, so all verdicts must be in
 * before the first call.
 */
#include "cli/broken_summary.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "cli/language.h"
#include "cli/terminal_text.h"
#include "cli/verdict_reason.h"

namespace zarvinek {
namespace {

// What the summary names as broken: the page and the fragment that it
// lacks, the file or URL, or (for a link that names no file) the link.
std::string TargetName(const LinkVerdict& verdict) {
  if (verdict.reason == Reason::kFragment) {
    // The fragment comes from the link as written and the page from the resolved target, so
    // "a.html#top" and "../a.html#top" count as one target when both resolve to the same page.
    std::size_t hash = verdict.link.find('#');
    std::string name(verdict.target);
    if (hash != std::string_view::npos)
      name.append(verdict.link.substr(hash));
    return name;
  }
  return std::string(verdict.target.empty() ? verdict.link : verdict.target);
}

std::string PlaceText(std::string_view document, std::int64_t line) {
  std::string text = Escaped(document);
  text.append(" (").append(std::to_string(line)).append(")");
  return text;
}

}  // namespace

std::string GroupedNumber(Count number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  // TRANSLATORS: what stands between each three digits of a count.
  std::string_view separator = Translated(",");
  std::string text = number < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before a digit when a multiple of three digits is left: in "1455" that is
    // at i = 1, giving "1,455". The test of i keeps "455" from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0)
      text.append(separator);
    text.push_back(digits[i]);
  }
  return text;
}

std::string_view BrokenSummary::TextStore::Keep(std::string_view text) {
  constexpr std::size_t kBlock = 256 * 1024;
  // A text that does not fit starts a new block and the rest of the old one stays unused. A text
  // longer than kBlock gets a block of exactly its own size.
  if (text.size() > left_) {
    std::size_t size = std::max(kBlock, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    next_ = blocks_.back().get();
    left_ = size;
  }
  std::string_view kept(next_, text.size());
  std::copy(text.begin(), text.end(), next_);
  next_ += text.size();
  left_ -= text.size();
  return kept;
}

std::uint32_t BrokenSummary::PageOf(std::string_view document) {
  auto found = pageIndex_.find(document);
  if (found != pageIndex_.end())
    return found->second;
  // The map key must be the kept copy, since the verdict's own bytes need not outlive the call.
  std::string_view kept = texts_.Keep(document);
  pages_.push_back(kept);
  return pageIndex_.emplace(kept, std::uint32_t(pages_.size() - 1)).first->second;
}

std::uint32_t BrokenSummary::ReasonOf(const LinkVerdict& verdict) {
  // The size is read before the push below, so a new reason's index is the position it is about to
  // take.
  auto [at, added] = reasonIndex_.try_emplace(ShortReasonText(verdict), reasons_.size());
  if (added)
    reasons_.push_back(at->first);
  return at->second;
}

void BrokenSummary::Add(const LinkVerdict& verdict) {
  std::string name = TargetName(verdict);
  auto found = targetIndex_.find(name);
  if (found == targetIndex_.end()) {
    Target target;
    target.name = texts_.Keep(name);
    target.reason = ReasonOf(verdict);
    targets_.push_back(target);
    found = targetIndex_.emplace(target.name, std::uint32_t(targets_.size() - 1)).first;
  }
  std::uint32_t index = found->second;
  // Taken only after the push above, which may move the whole vector.
  Target& target = targets_[index];
  std::uint32_t page = PageOf(verdict.document);
  ++target.links;
  ++links_;
  // Target 2 on page 5 becomes the key 0x200000005. Links met on pages 5, 5, 7, 5 count two pages:
  // lastPage spares the second a set lookup, and the set refuses the fourth.
  if (page != target.lastPage && targetPages_.insert(std::uint64_t{index} << 32 | page).second) {
    ++target.pages;
    if (target.placesShown < kPlacesShown)
      target.places[target.placesShown++] = {page, verdict.line};
  }
  target.lastPage = page;
  if (everyPlace_)
    linkPlaces_.push_back({index, {page, verdict.line}, texts_.Keep(verdict.link)});
}

std::vector<const BrokenSummary::Target*> BrokenSummary::InOrder() const {
  std::vector<const Target*> order;
  order.reserve(targets_.size());
  for (const Target& target : targets_)
    order.push_back(&target);
  // The vector is in the order met, so a stable sort is what keeps ties in that order. The
  // pointers hold only until the next Add.
  std::stable_sort(order.begin(), order.end(),
                   [](const Target* a, const Target* b) { return a->links > b->links; });
  return order;
}

void BrokenSummary::Write(std::ostream& out, Count pagesChecked,
                          const TerminalColour& colour) const {
  out << '\n';
  // Most targets share a few counts (one link on one page): each count's
  // words are asked of the catalogue once.
  auto counted = [](const char* (*format)(Count)) {
    // Each closure owns its cache. The returned reference stays good while the cache grows,
    // because an unordered_map does not move its elements.
    return [format, texts = std::unordered_map<Count, std::string>()](
               Count n) mutable -> const std::string& {
      auto [at, added] = texts.try_emplace(n);
      if (added)
        FormatText(at->second, format(n), {GroupedNumber(n)});
      return at->second;
    };
  };
  auto linksText = counted([](Count n) { return TranslatedPlural("%s link", "%s links", n); });
  auto pagesText =
      counted([](Count n) { return TranslatedPlural("on %s page", "on %s pages", n); });
  for (const Target* target : InOrder()) {
    std::string places;
    for (std::size_t i = 0; i < target->placesShown; ++i) {
      if (!places.empty())
        places.append(", ");
      places.append(PlaceText(pages_[target->places[i].page], target->places[i].line));
    }
    // Places are one per page, so pages decide here, not links: five links on two pages get no
    // ellipsis.
    if (target->pages > Count(kPlacesShown))
      places.append(", \u2026");
    out << colour.Red(Escaped(target->name)) << " \u2014 " << Escaped(reasons_[target->reason])
        << " \u2014 " << linksText(target->links) << ' ' << pagesText(target->pages) << ": "
        << colour.Dim(places) << '\n';
  }
  out << TranslatedText("broken links: %s; broken targets: %s; pages with broken links: %s of %s",
                        {GroupedNumber(links_), GroupedNumber(Count(targets_.size())),
                         GroupedNumber(Count(pages_.size())), GroupedNumber(pagesChecked)})
      << '\n';
}

void BrokenSummary::WriteByTarget(std::ostream& out, const TerminalColour& colour) const {
  // The places of each target in the order met: counted out by target.
  std::vector<std::size_t> start(targets_.size() + 1, 0);
  // Counts go one slot up so that the sums become starting offsets: 2, 0 and 1 links give 0, 2, 2,
  // 3, and target i owns the range from start[i] to start[i + 1].
  for (const LinkPlace& place : linkPlaces_)
    ++start[place.target + 1];
  for (std::size_t i = 1; i < start.size(); ++i)
    start[i] += start[i - 1];
  std::vector<std::size_t> next(start.begin(), start.end() - 1);
  std::vector<const LinkPlace*> byTarget(linkPlaces_.size());
  for (const LinkPlace& place : linkPlaces_)
    byTarget[next[place.target]++] = &place;
  for (const Target* target : InOrder()) {
    // The order is sorted but the offsets go by position in targets_, which the pointer gives
    // back.
    std::size_t index = std::size_t(target - targets_.data());
    out << colour.Red("!") << ' ' << Escaped(target->name) << kReasonSeparator
        << Escaped(reasons_[target->reason]) << '\n';
    for (std::size_t i = start[index]; i < start[index + 1]; ++i) {
      const LinkPlace& place = *byTarget[i];
      out << "    " << colour.Dim(PlaceText(pages_[place.place.page], place.place.line) + ":")
          << ' ' << Escaped(place.link) << '\n';
    }
  }
}

}  // namespace zarvinek
