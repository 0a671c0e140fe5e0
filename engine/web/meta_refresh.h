// The URL of `<meta http-equiv="refresh" content="5; url=next.html">`.
#pragma once

#include <optional>
#include <string_view>

namespace zarvinek::web {

/// The URL that the `content` of a refresh meta element leads to, read as
/// the HTML standard's "shared declarative refresh steps" read it: a time
/// (digits and dots), then ';' or ',' and white space, an optional "url="
/// (any case, white space around '='), and the rest, cut at a closing quote
/// when it began with one. Absent when the content is no refresh at all
/// ("soon") or only reloads the page ("5"). The view points into `content`.
std::optional<std::string_view> RefreshUrl(std::string_view content);

}  // namespace zarvinek::web
