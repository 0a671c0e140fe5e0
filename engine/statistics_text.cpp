/*
 * Fills one fixed Czech template with a tally's numbers, then cuts off the last line when the
 * caller doesn't want it.
 */
#include "engine/statistics_text.h"

#include "engine/text_format.h"
#include "platform/codepage.h"

namespace zarvinek {
namespace {

// The directives take their values by position, so these lines and the argument list in
// ComposeStatistics must keep the same order.
constexpr auto kStatistics =
    "prozkoumaných souborů: %d\n"
    "nalezených odkazů: %d\n"
    "maximální dosažená hloubka: %d\n"
    "\n"
    "Odkazy v pořádku (*): %d\n"
    "Vadné odkazy (!): %d\n"
    "Odkazy do téhož dokumentu (#): %d\n"
    "Nezkontrolované odkazy (:): %d\n"
    "Dříve zkontrolované odkazy (@): %d"_cp1250;

}  // namespace

void ComposeStatistics(std::string& out, const CheckTally& tally, bool withAlreadyChecked) {
  FormatText(out, kStatistics.view(),
             {tally.documentsProcessed, tally.LinksFound(), tally.deepestDepth, tally.okCount,
              tally.brokenCount, tally.sameDocumentCount, tally.uncheckedCount,
              tally.alreadyCheckedCount});
  // The template has no final newline, so the last '\n' is the one before the '@' line.
  if (!withAlreadyChecked)
    out.erase(out.rfind('\n'));
}

}  // namespace zarvinek
