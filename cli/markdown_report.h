// The report for a GitHub step summary or a merge request's comment:
// CommonMark with the tables of GitHub's dialect.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/machine_report.h"

namespace zarvinek {

/// GitHub takes at most 1 MiB of a step summary; the report stops adding
/// lines before this many bytes, and says how many it left out.
inline constexpr std::size_t kMaxStepSummaryBytes = 1000 * 1000;

/// `text` as CommonMark text that shows it as it stands: ASCII punctuation
/// escaped, control characters as spaces.
std::string MarkdownText(std::string_view text);

/// A heading with the totals, a table of the counts, a table of the broken
/// targets (reason, links, pages), and each page's broken links under a
/// <details> block; the documents that could not be opened, if any.
std::unique_ptr<MachineReport> MakeMarkdownReport(std::ostream& out, std::string workingDirectory,
                                                  bool fragmentsAreErrors);

}  // namespace zarvinek
