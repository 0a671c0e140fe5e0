// The report to open in a browser: one page that needs no other file.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "cli/machine_report.h"

namespace zarvinek {

/// One HTML page with its style and script inline (its content security
/// policy allows nothing from elsewhere): the totals, the broken targets
/// with their reasons and places, and a table of every listed verdict that
/// sorts by a click on a column's head and keeps the rows that hold what
/// is typed in the filter. Pages are file:// links, absolute from
/// `workingDirectory`.
std::unique_ptr<MachineReport> MakeHtmlReport(std::ostream& out, std::string workingDirectory,
                                              bool fragmentsAreErrors);

}  // namespace zarvinek
