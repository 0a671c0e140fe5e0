// RFC 3986 reference resolution on the text of URLs, for links whose base
// is a URL of another site (`<base href="https://example.org/docs/">`).
// Links into the local disk are resolved by LinkBase, which also decodes.
#pragma once

#include <string>
#include <string_view>

namespace zarvinek::web {

/// The five parts of a URI reference, split as the regular expression of
/// RFC 3986 appendix B splits it. The views point into the text given.
struct UriParts {
  std::string_view scheme;
  std::string_view authority;
  std::string_view path;
  std::string_view query;
  std::string_view fragment;
  bool hasScheme = false;
  bool hasAuthority = false;
  bool hasQuery = false;
  bool hasFragment = false;
};

UriParts SplitUriReference(std::string_view reference);

/// RFC 3986 section 5.2.4: removes the "." and ".." segments of `path`.
std::string RemoveDotSegments(std::string_view path);

/// RFC 3986 sections 5.2.2 and 5.3: the target of `reference` against
/// `base` (which should have a scheme; without one, the result has none
/// either), recomposed as text.
std::string ResolveUriReference(std::string_view base, std::string_view reference);

}  // namespace zarvinek::web
