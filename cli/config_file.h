// zarvinek.toml: the options of a run, written down beside the site.
#pragma once

#include <string>

#include "cli/command_line.h"
#include "platform/file_system.h"

namespace zarvinek {

/// The file read when --config does not name another.
inline constexpr std::string_view kConfigFileName = "zarvinek.toml";

/// Reads the configuration file (--config FILE, or else zarvinek.toml in
/// the working directory when there is one; none with --no-config) and
/// adds to `commandLine` each of its keys whose option the command line
/// did not give, as ApplyOption applies it. Each key is the long name of an
/// option of ConfigurableOptions: true or false for an option that takes
/// no argument, a text or a whole number for one that does, and for a
/// repeatable one also an array of them. `read` is set to the path of the
/// file read, or emptied. False with `error` set ("FILE:LINE: ...", naming
/// the key) for a file that cannot be read, a TOML syntax error, an
/// unknown key, a value of the wrong type, or a value the option refuses:
/// a typo must not turn a check off unnoticed. Also for a file over 1 MiB
/// or nesting its keys and values more than 64 levels deep (refused before
/// it is parsed), and for a zarvinek.toml found without --config that holds
/// a key of OptionKey::notFromAFoundFile, whoever gives the option.
bool ApplyConfigFile(CommandLine& commandLine, FileSystem& files, std::string& read,
                     std::string& error);

/// The text of --print-config: every key of ConfigurableOptions with the
/// value the run takes, as a configuration file would hold it, and a
/// comment saying where it came from (the command line, FILE:LINE, or the
/// default). `read` is the file read, empty for none.
std::string ConfigText(const CommandLine& commandLine, const std::string& read);

}  // namespace zarvinek
