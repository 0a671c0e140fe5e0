// The image candidates of a `srcset` attribute.
#pragma once

#include <string_view>
#include <vector>

namespace zarvinek::web {

/// The URL of each image candidate of `srcset`, in order, split as the
/// HTML standard's srcset parser splits them: candidates apart by commas and
/// white space, each URL up to white space (trailing commas dropped), then
/// descriptors up to a comma outside parentheses. A candidate whose
/// descriptors a browser would reject ("2q") is kept all the same: its URL
/// is what the author meant, and a missing file is a fault either way.
/// The views point into `srcset`; `urls` is cleared first.
void SplitSrcset(std::string_view srcset, std::vector<std::string_view>& urls);

}  // namespace zarvinek::web
