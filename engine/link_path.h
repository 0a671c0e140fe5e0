// Turns a link value into the local path of its target, relative to the
// document that holds the link.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zarvinek {

/// Writes into `output` the path of the target of `link`, found in the
/// document at `referringPath`: joined to the referring document's directory
/// (unless the link begins with '/'), cut at the first '#' and then the first
/// '?', completed with `directoryFileName` where it ends in '/' or names a
/// directory (asked of `files` before any folding), then with
/// "/../" and "./" folded. Bytes throughout: nothing is decoded or trimmed,
/// and nothing is cut for length. `output` is reused so that a run does not
/// allocate per link.
///
/// An absent `link` gives a copy of `referringPath` (empty when both are
/// absent); an absent referring path leaves the link unjoined.
///
/// REQUIRES: neither `referringPath`, `link` nor `directoryFileName` views
/// into `output`, which is overwritten.
void ResolveLinkPath(std::string& output, std::optional<std::string_view> referringPath,
                     std::optional<std::string_view> link, std::string_view directoryFileName,
                     FileSystem& files);

}  // namespace zarvinek
