// The lists of FILEs that zarvinek-check reads from standard input ("-")
// and from the files of --files-from.
#pragma once

#include <istream>
#include <string>

#include "cli/command_line.h"

namespace zarvinek {

/// Replaces each FILE "-" with the files that `in` names, and appends
/// those that each file of --files-from names ('-': `in`), in order. A
/// list names one file a line, the whole line (spaces too) but for the CR
/// of a CR LF; an empty line names nothing. `in` is read once: a second
/// "-" names no more. False with `error` set when a list cannot be read.
bool ExpandFileLists(CommandLine& commandLine, std::istream& in, std::string& error);

}  // namespace zarvinek
