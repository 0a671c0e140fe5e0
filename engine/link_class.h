// How a link of the old program's rules is checked, by its value alone.
#pragma once

#include <cstdint>

namespace zarvinek {

/// '#' for a link that begins with '#', ':' for one that holds a colon,
/// nothing at all (kIgnored) for one that begins with '/' unless root links
/// are checked, otherwise by its target (`ClassifyLink`).
enum class LinkClass : std::uint8_t { kSameDocument, kUnchecked, kIgnored, kTarget };

}  // namespace zarvinek
