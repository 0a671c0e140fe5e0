// Sites of many documents written into a directory, for the tests and the
// benchmarks of large runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

/// Writes under `directory` a small site of awkward spellings, the same for
/// the same `seed` (with the same standard library): directories named with
/// dots (`...`, `. .`, `..x`, `a.`), symbolic links to directories, a FIFO,
/// names that hold a '\' or are not UTF-8, pages whose links climb, fold
/// and change case, met through IMG, SCRIPT, LINK and FORM as often as
/// through A, FRAME and AREA, and a chain of documents under `a.` whose
/// paths grow by a few '/' at each step until they pass the longest path
/// that the kernel takes (or by a link to their own directory, until the
/// kernel follows no more). No link holds a control byte or a ':'. Returns the
/// arguments of a run of zarvinek-check inside `directory` (options, then
/// FILEs).
std::vector<std::string> WriteAwkwardSite(const std::string& directory, std::uint32_t seed);

}  // namespace zarvinek::testing
