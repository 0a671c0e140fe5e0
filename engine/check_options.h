// The two records that carry one check run: what the user chose, and what
// the run counted. Both belong to the run, which makes them at its start and
// drops them when it returns.
#pragma once

#include <cstdint>
#include <string_view>

namespace zarvinek {

/// Depths, depth limits, line numbers and counters are 64 bits wide, so
/// that no site and no document of any size wraps them. A depth limit of
/// -1 means no limit.
using Depth = std::int64_t;
using Count = std::int64_t;
inline constexpr Depth kNoDepthLimit = -1;

/// Whether a document at `depth` may be read under `depthLimit`: -1 sets
/// no limit, and a limit below -1 refuses every depth.
inline bool WithinDepthLimit(Depth depth, Depth depthLimit) {
  return depthLimit == kNoDepthLimit || depth <= depthLimit;
}

/// The options of a run, filled once from the option boxes when the run
/// starts and only read afterwards.
struct CheckOptions {
  bool followLinks = false;         // box 100
  bool showUnchecked = false;       // box 108: list ':' lines
  bool showOk = false;              // box 109: list '*' lines
  bool showSameDocument = false;    // box 111: list '#' lines
  bool showAlreadyChecked = false;  // box 110: list '@' lines
  bool showDepth = false;           // box 107: lines begin with the depth
  bool checkRootLinks = false;      // box 103: links beginning with '/' are checked
  bool listProcessedFiles = false;  // box 106
  bool caseSensitive = false;       // box 104: paths compared exactly
  bool showStatistics = false;      // box 105
  Depth depthLimit = kNoDepthLimit;
  /// The name appended to a link that names a directory; empty when none
  /// was chosen. Not owned: it refers to the program's directory-file name,
  /// which must outlive the run.
  std::string_view directoryFileName;
  /// The verdicts carry the columns of their links (LinkVerdict::column):
  /// only for hosts whose reports show them, since counting costs time.
  bool linkColumns = false;
};

/// The counters of a run. All start at 0; `deepestDepth` only ever takes a
/// larger value, the others only grow by 1.
struct CheckTally {
  Depth deepestDepth = 0;
  Count documentsProcessed = 0;
  Count okCount = 0;              // '*'
  Count brokenCount = 0;          // '!'
  Count sameDocumentCount = 0;    // '#'
  Count uncheckedCount = 0;       // ':'
  Count alreadyCheckedCount = 0;  // '@'

  /// The links found: the sum of the five verdict counters.
  Count LinksFound() const {
    return okCount + brokenCount + sameDocumentCount + uncheckedCount + alreadyCheckedCount;
  }
};

}  // namespace zarvinek
