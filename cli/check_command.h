// zarvinek-check: one check run on the command line.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace zarvinek {

/// Exit statuses of zarvinek-check.
inline constexpr int kExitClean = 0;     // every document opened, no link broken
inline constexpr int kExitProblems = 1;  // a link is broken or a document could not be opened
inline constexpr int kExitTrouble = 2;   // usage error, nothing to check, output not written

/// Runs zarvinek-check with `args` (the program name not included): adds
/// each FILE as the window's Add file command does, makes one check run,
/// writes each result line as its bytes and a line feed to `out` (with
/// --stats then an empty line and the statistics in UTF-8), and every
/// message, in UTF-8 after "zarvinek-check: ", to `err`. Returns the exit
/// status.
int RunCheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace zarvinek
