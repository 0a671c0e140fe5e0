// zarvinek-check --web: one run of web mode on the command line.
#pragma once

#include <ostream>

#include "cli/check_command.h"
#include "cli/command_line.h"
#include "platform/file_system.h"

namespace zarvinek {

/// Runs web mode as `commandLine` (parsed, with --web) asks: the result
/// lines (or the --format report, or with --dump the links found) to `out`,
/// messages to `err` after "zarvinek-check: ", a progress line on `err`
/// when `terminal` says it is a terminal. The exit statuses are those of
/// the old mode: 1 for a broken link or a document that cannot be read, 2
/// when there is nothing to check or the output cannot be written.
int RunWebCheckCommand(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
                       const TerminalInfo& terminal, FileSystem& files);

}  // namespace zarvinek
