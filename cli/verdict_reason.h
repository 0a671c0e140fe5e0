// A verdict's reason as a person reads it after a result line, and as the
// machine reports give it.
#pragma once

#include <string>
#include <string_view>

#include "engine/check_host.h"

namespace zarvinek {

/// What follows a web result line that is not '*': "no id "conect" in
/// api.html (did you mean "connect"?)", "missing: whatsnew/changelog.html",
/// "404 Not Found", "excluded by --exclude '^drafts/'". Empty for a verdict
/// without a reason. Names are the bytes that the verdict holds.
std::string ReasonText(const LinkVerdict& verdict);

/// The reason as the summary gives it after the target that it names:
/// "missing", "no such id (did you mean "connect"?)", "404 Not Found".
std::string ShortReasonText(const LinkVerdict& verdict);

/// The reason as the reports give it: the text of an external URL's check,
/// the word of every other reason ("missing", "fragment").
std::string_view ReportedReason(const LinkVerdict& verdict);

/// What the terminal writes between a result line and its reason.
inline constexpr std::string_view kReasonSeparator = "  \u2014 ";

}  // namespace zarvinek
