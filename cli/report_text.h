// What the reports for people and for CI (GitHub annotations, the step
// summary, JUnit, the HTML page) say of a verdict, the same in each.
#pragma once

#include <string>
#include <string_view>

#include "engine/check_host.h"

namespace zarvinek {

/// The parts one after the other. (A chain of operator+ on strings makes
/// GCC 12 at -O3 warn of overlapping copies, a false alarm that -Werror
/// would make fatal.)
template <typename... Parts>
std::string Joined(const Parts&... parts) {
  std::string text;
  (text.append(std::string_view(parts)), ...);
  return text;
}

/// `path` as a CI service names the file: relative to `workingDirectory`
/// (an absolute path below it loses that part, "./" is dropped), in UTF-8.
/// A path elsewhere is kept as it stands.
std::string PathForReport(std::string_view path, std::string_view workingDirectory);

/// The text of a link, a target or a document for a report: UTF-8, the
/// password of a URL in it written "***".
std::string ReportText(std::string_view bytes);

/// Why a broken link is broken, in English: "missing", "fragment",
/// "HTTP 404 Not Found"; "cannot be opened" for the old rules' verdicts,
/// which give no reason.
std::string BrokenReason(const LinkVerdict& verdict);

/// Whether a broken verdict is a fragment that names nothing in its page,
/// which the reports give as a warning unless fragments are errors.
inline bool IsBrokenFragment(const LinkVerdict& verdict) {
  return verdict.reason == Reason::kFragment;
}

}  // namespace zarvinek
