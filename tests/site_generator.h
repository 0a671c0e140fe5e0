// Sites of many documents written into a directory, for the tests and the
// benchmarks of large runs.
#pragma once

#include <cstddef>
#include <string>

namespace zarvinek::testing {

enum class SiteShape {
  /// index.htm links to page 1, each page to the next.
  kChain,
  /// index.htm links to the sections, each section to its pages.
  kWideTree,
};

/// Writes a site of `documents` documents (index.htm included) of `shape`
/// under `directory`, each with an image link beside its page links.
/// Returns the path of index.htm.
std::string WriteSite(const std::string& directory, SiteShape shape, std::size_t documents);

}  // namespace zarvinek::testing
