// The report that CI services show as test results: JUnit XML.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "cli/machine_report.h"

namespace zarvinek {

/// One <testsuites> with one <testsuite> for the run, one <testcase> per
/// page read (classname "links", the page's path as its name and file), a
/// <failure> in it per broken link (type: the reason; message: the line,
/// the link and the reason), and one <testcase> with an <error> per
/// document that could not be opened.
std::unique_ptr<MachineReport> MakeJunitReport(std::ostream& out, std::string workingDirectory,
                                               bool fragmentsAreErrors);

}  // namespace zarvinek
