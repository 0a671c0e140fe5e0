// The encoding that a page without a byte order mark declares in its first
// 1,024 bytes, found as a browser finds it before it reads the page: a
// `<meta charset>`, or a `<meta http-equiv=content-type content="...;
// charset=...">`, outside comments and skipping other tags whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zarvinek::web {

/// How many bytes of a page its declaration is looked for in.
constexpr std::size_t kEncodingPrescanBytes = 1024;

/// The name of the encoding that `page` declares (EncodingOfLabel's
/// names; a declared UTF-16 is read as "utf-8" and "x-user-defined" as
/// "windows-1252", as browsers do); nothing when it declares none.
std::optional<std::string_view> DeclaredEncoding(std::string_view page);

/// The encoding that the `content` value of a `<meta http-equiv=
/// content-type>` names after "charset=", or nothing.
std::optional<std::string_view> EncodingOfContentType(std::string_view content);

}  // namespace zarvinek::web
