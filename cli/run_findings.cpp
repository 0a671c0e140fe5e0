/*
 * Collects pages, verdicts and unopened documents while a run goes on, and groups the broken links
 * by target or by page when a report asks. Verdicts refer to their page by its index in pages_,
 * and the groups refer to verdicts by their index in verdicts_, so neither list may be reordered.
 * Paths are shortened on the way in, so that the same document compares equal wherever it is
 * named.
 */
#include "cli/run_findings.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "cli/report_text.h"
#include "cli/verdict_reason.h"
#include "platform/codepage.h"

namespace zarvinek {
namespace {

// The page and the fragment that it lacks, the file or URL, or (for a link
// that names no file) the link.
std::string TargetName(const FoundVerdict& verdict, bool fragment) {
  // The fragment is cut from the link as written: the link `b.html#x` with the target
  // `site/b.html` gives `site/b.html#x`. Two missing fragments of one page thus stay two targets.
  if (fragment) {
    std::size_t hash = verdict.link.find('#');
    std::string name = verdict.target;
    if (hash != std::string::npos)
      name.append(verdict.link.substr(hash));
    return name;
  }
  return verdict.target.empty() ? verdict.link : verdict.target;
}

}  // namespace

void RunFindings::AddPage(std::string_view path) {
  pages_.push_back(PathForReport(path, workingDirectory_));
}

std::size_t RunFindings::PageOf(const std::string& document) {
  // Verdicts come in the order of their pages: the last page is the usual
  // answer.
  for (std::size_t i = pages_.size(); i-- > 0;) {
    if (pages_[i] == document)
      return i;
  }
  // A document that was never announced by AddPage still gets an index here, so that its verdict
  // has a page.
  pages_.push_back(document);
  return pages_.size() - 1;
}

void RunFindings::AddVerdict(const LinkVerdict& verdict, const std::optional<std::string>& hint) {
  bool broken = verdict.marker == VerdictMarker::kBroken;
  if (!broken && !keepEvery_)
    return;
  FoundVerdict found;
  // Kept as a character, which the grouping methods below compare with '!'.
  found.marker = static_cast<char>(verdict.marker);
  found.document = PathForReport(verdict.document, workingDirectory_);
  found.line = verdict.line;
  found.column = verdict.column;
  found.link = ReportText(verdict.link);
  found.target = ReportText(verdict.target);
  if (broken) {
    found.reason = BrokenReason(verdict);
    if (hint)
      found.reason.append(" (exists as ").append(DisplayToUtf8(*hint)).append(")");
    ++brokenLinks_;
  } else if (verdict.reason != Reason::kNone) {
    found.reason = DisplayToUtf8(ReportedReason(verdict));
  }
  found.warning = broken && IsBrokenFragment(verdict) && !fragmentsAreErrors_;
  found.page = PageOf(found.document);
  verdicts_.push_back(std::move(found));
}

void RunFindings::AddUnopened(std::string_view path, std::string_view text) {
  std::string document = PathForReport(path, workingDirectory_);
  // It was about to be read: it is no page of the run.
  bool linked = !verdicts_.empty() && verdicts_.back().page + 1 == pages_.size();
  // The entry is dropped only when it is the last one and the latest verdict does not point to it;
  // otherwise that verdict's index would lead past the end of pages_.
  if (!pages_.empty() && pages_.back() == document && !linked)
    pages_.pop_back();
  unopened_.emplace_back(std::move(document), DisplayToUtf8(text));
}

std::vector<BrokenTarget> RunFindings::BrokenTargets() const {
  std::vector<BrokenTarget> targets;
  std::unordered_map<std::string, std::size_t> index;
  std::vector<std::unordered_set<std::size_t>> pages;
  for (std::size_t i = 0; i < verdicts_.size(); ++i) {
    const FoundVerdict& verdict = verdicts_[i];
    if (verdict.marker != '!')
      continue;
    bool fragment = verdict.reason == "fragment";
    // The size passed here is the index that a new target gets, so `targets` and `pages` have to
    // grow together, in step with `index`.
    auto [at, added] = index.try_emplace(TargetName(verdict, fragment), targets.size());
    if (added) {
      targets.push_back({at->first, verdict.reason, {}, 0});
      pages.emplace_back();
    }
    targets[at->second].links.push_back(i);
    pages[at->second].insert(verdict.page);
  }
  // The counts are copied before the sort, since sorting moves `targets` but not `pages`.
  for (std::size_t i = 0; i < targets.size(); ++i)
    targets[i].pages = pages[i].size();
  std::stable_sort(
      targets.begin(), targets.end(),
      [](const BrokenTarget& a, const BrokenTarget& b) { return a.links.size() > b.links.size(); });
  return targets;
}

std::vector<std::pair<std::size_t, std::vector<std::size_t>>> RunFindings::BrokenByPage() const {
  std::vector<std::pair<std::size_t, std::vector<std::size_t>>> byPage;
  std::unordered_map<std::size_t, std::size_t> index;
  for (std::size_t i = 0; i < verdicts_.size(); ++i) {
    if (verdicts_[i].marker != '!')
      continue;
    auto [at, added] = index.try_emplace(verdicts_[i].page, byPage.size());
    if (added)
      byPage.push_back({verdicts_[i].page, {}});
    byPage[at->second].second.push_back(i);
  }
  // Each page has one entry, so the page index alone decides the order. Verdicts on pages 1, 0, 1
  // give {1, [0, 2]} and {0, [1]}, which the sort turns round.
  std::sort(byPage.begin(), byPage.end());
  return byPage;
}

}  // namespace zarvinek
