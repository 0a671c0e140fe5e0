// "Ok.html" against "ok.html": the most common reason why a site that works
// on one system breaks on another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarvinek {

/// For a `target` path that does not exist: the path of an existing regular
/// file that differs from it only in the case of ASCII letters, in any of
/// its components, or nothing. Where a directory holds several such names,
/// the first in byte order is taken. The path keeps the form of `target`
/// (relative stays relative; `.` and `..` stay where they are).
std::optional<std::string> FindCaseHint(std::string_view target);

}  // namespace zarvinek
