#include "cli/broken_summary.h"

#include <algorithm>
#include <unordered_set>

#include "cli/language.h"
#include "cli/terminal_text.h"
#include "cli/verdict_reason.h"

namespace zarvinek {
namespace {

// The places named after a target; the rest are counted.
constexpr std::size_t kPlacesShown = 3;

// What the summary names as broken: the page and the fragment that it
// lacks, the file or URL, or (for a link that names no file) the link.
std::string TargetName(const LinkVerdict& verdict) {
  if (verdict.reason == Reason::kFragment) {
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
    if (i > 0 && (digits.size() - i) % 3 == 0)
      text.append(separator);
    text.push_back(digits[i]);
  }
  return text;
}

void BrokenSummary::Add(const LinkVerdict& verdict) {
  std::string name = TargetName(verdict);
  auto [at, added] = index_.try_emplace(name, targets_.size());
  if (added) {
    Target target;
    target.name = std::move(name);
    target.reason = ShortReasonText(verdict);
    targets_.push_back(std::move(target));
  }
  Target& target = targets_[at->second];
  ++target.links;
  target.places.push_back({std::string(verdict.document), verdict.line, std::string(verdict.link)});
  ++links_;
  pages_.emplace(verdict.document);
}

std::vector<const BrokenSummary::Target*> BrokenSummary::InOrder() const {
  std::vector<const Target*> order;
  order.reserve(targets_.size());
  for (const Target& target : targets_)
    order.push_back(&target);
  std::stable_sort(order.begin(), order.end(),
                   [](const Target* a, const Target* b) { return a->links > b->links; });
  return order;
}

void BrokenSummary::Write(std::ostream& out, Count pagesChecked,
                          const TerminalColour& colour) const {
  out << '\n';
  std::unordered_set<std::string_view> pages;
  for (const Target* target : InOrder()) {
    pages.clear();
    std::string places;
    for (const Place& place : target->places) {
      if (!pages.insert(place.document).second)
        continue;  // a page is named once, at its first link
      if (pages.size() <= kPlacesShown) {
        if (!places.empty())
          places.append(", ");
        places.append(PlaceText(place.document, place.line));
      }
    }
    if (pages.size() > kPlacesShown)
      places.append(", \u2026");
    std::string links, onPages;
    FormatText(links, TranslatedPlural("%s link", "%s links", target->links),
               {GroupedNumber(target->links)});
    FormatText(onPages, TranslatedPlural("on %s page", "on %s pages", Count(pages.size())),
               {GroupedNumber(Count(pages.size()))});
    out << colour.Red(Escaped(target->name)) << " \u2014 " << Escaped(target->reason) << " \u2014 "
        << links << ' ' << onPages << ": " << colour.Dim(places) << '\n';
  }
  out << TranslatedText("broken links: %s; broken targets: %s; pages with broken links: %s of %s",
                        {GroupedNumber(links_), GroupedNumber(Count(targets_.size())),
                         GroupedNumber(Count(pages_.size())), GroupedNumber(pagesChecked)})
      << '\n';
}

void BrokenSummary::WriteByTarget(std::ostream& out, const TerminalColour& colour) const {
  for (const Target* target : InOrder()) {
    out << colour.Red("!") << ' ' << Escaped(target->name) << kReasonSeparator
        << Escaped(target->reason) << '\n';
    for (const Place& place : target->places) {
      out << "    " << colour.Dim(PlaceText(place.document, place.line) + ":") << ' '
          << Escaped(place.link) << '\n';
    }
  }
}

}  // namespace zarvinek
