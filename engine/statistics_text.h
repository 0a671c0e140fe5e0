// The statistics that a run shows at its end, in the program's own Czech,
// the same for both modes.
#pragma once

#include <string>

#include "engine/check_options.h"

namespace zarvinek {

/// Replaces `out` with the statistics of `tally`: the documents processed,
/// the links found, the deepest depth reached and the count of each
/// verdict, '@' last and only `withAlreadyChecked` (web mode gives no '@').
void ComposeStatistics(std::string& out, const CheckTally& tally, bool withAlreadyChecked);

}  // namespace zarvinek
