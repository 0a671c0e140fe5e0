// GitHub Actions workflow commands: an annotation per broken link, shown
// on the files of a pull request and in the run's summary.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/machine_report.h"

namespace zarvinek {

/// The most annotations that one step shows: GitHub drops the others.
inline constexpr int kMaxAnnotations = 50;

/// `text` as the message of a workflow command: '%', CR and LF encoded.
std::string WorkflowMessage(std::string_view text);
/// `text` as the value of a property (file=, title=): ':' and ',' too.
std::string WorkflowProperty(std::string_view text);

/// One "::error file=PATH,line=N,title=...::MESSAGE" a broken link
/// ("::warning" for a fragment that names nothing, unless
/// `fragmentsAreErrors`) and a document that cannot be opened; paths
/// relative to `workingDirectory`. Annotations after the first
/// kMaxAnnotations are counted in one "::notice" at the end.
std::unique_ptr<MachineReport> MakeGithubReport(std::ostream& out, std::string workingDirectory,
                                                bool fragmentsAreErrors);

}  // namespace zarvinek
