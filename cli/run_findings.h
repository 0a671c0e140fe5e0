// What the reports written at the end of a run (the step summary, JUnit,
// the HTML page) gather as it goes: the pages read, the verdicts, and the
// documents that could not be opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/machine_report.h"
#include "engine/check_host.h"

namespace zarvinek {

/// A verdict as the reports give it: texts in UTF-8, passwords masked.
struct FoundVerdict {
  char marker;
  std::string document;
  std::int64_t line;
  std::uint32_t column;  // of the link's value, as the JSON report counts; 0 when unknown
  std::string link;
  std::string target;
  std::string reason;  // for a broken link, and for ':' what it is; else empty
  bool warning;        // a fragment that names nothing, when that is no error
  std::size_t page;    // into RunFindings::pages()
};

/// A broken target: the file, the URL, or the page and the fragment that
/// it lacks, with the broken links that lead to it.
struct BrokenTarget {
  std::string name;
  std::string reason;
  std::vector<std::size_t> links;  // into RunFindings::verdicts(), in run order
  std::size_t pages = 0;           // the pages that hold those links
};

class RunFindings final {
 public:
  /// `keepEvery`: every listed verdict is kept, not only the broken ones.
  RunFindings(std::string workingDirectory, bool fragmentsAreErrors, bool keepEvery)
      : workingDirectory_(std::move(workingDirectory)),
        fragmentsAreErrors_(fragmentsAreErrors),
        keepEvery_(keepEvery) {}

  /// A page that the run reads, in run order.
  void AddPage(std::string_view path);
  void AddVerdict(const LinkVerdict& verdict, const std::optional<std::string>& hint);
  void AddUnopened(std::string_view path, std::string_view text);

  /// The pages read, relative to the working directory, and those that
  /// could not be opened, with the message of each.
  const std::vector<std::string>& pages() const { return pages_; }
  const std::vector<std::pair<std::string, std::string>>& unopened() const { return unopened_; }
  const std::vector<FoundVerdict>& verdicts() const { return verdicts_; }
  std::int64_t brokenLinks() const { return brokenLinks_; }

  /// The broken targets, the most linked first (the first met first among
  /// those linked as often).
  std::vector<BrokenTarget> BrokenTargets() const;
  /// For each page, in run order, its broken links (indexes into verdicts());
  /// pages without one are left out.
  std::vector<std::pair<std::size_t, std::vector<std::size_t>>> BrokenByPage() const;

 private:
  std::size_t PageOf(const std::string& document);

  std::string workingDirectory_;
  bool fragmentsAreErrors_;
  bool keepEvery_;
  std::vector<std::string> pages_;
  std::vector<std::pair<std::string, std::string>> unopened_;
  std::vector<FoundVerdict> verdicts_;
  std::int64_t brokenLinks_ = 0;
};

/// A report written whole at the end of the run from what it gathered.
class GatheringReport : public MachineReport {
 public:
  GatheringReport(std::string workingDirectory, bool fragmentsAreErrors, bool keepEvery)
      : findings_(std::move(workingDirectory), fragmentsAreErrors, keepEvery) {}

  void AddCheckedDocument(std::string_view path) override { findings_.AddPage(path); }
  void AddProcessedDocument(std::string_view) override {}
  void AddVerdict(const LinkVerdict& verdict, const std::optional<std::string>& hint) override {
    if (verdict.listed)
      findings_.AddVerdict(verdict, hint);
  }
  void AddMessage(std::string_view) override {}
  void AddNote(std::string_view) override {}
  void AddUnopenedDocument(std::string_view path, std::string_view text) override {
    findings_.AddUnopened(path, text);
  }
  void AddFoundLink(std::string_view, std::int64_t, std::string_view, std::string_view,
                    std::string_view, std::string_view, std::string_view) override {}

 protected:
  RunFindings findings_;
};

}  // namespace zarvinek
