// The command line of zarvinek-check: its options, each standing for a box
// of the window, and their parsing.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace zarvinek {

/// The form of what zarvinek-check writes to standard output.
enum class ReportFormat { kText, kJson, kSarif };

/// What the command line asks for.
struct CommandLine {
  /// The option boxes (100 to 111) that the options check.
  std::set<int> checkedBoxes;
  /// The depth field; read only when box 101 is checked.
  std::string depthText;
  /// The file for links that name a directory, as given; empty for none.
  std::string directoryFilePath;
  /// -o: where to write the result lines as well.
  std::optional<std::string> outputPath;
  /// --yes: check the directory file when no FILE is given.
  bool yes = false;
  /// --format: the result lines (and statistics) as text, JSON Lines or SARIF.
  ReportFormat format = ReportFormat::kText;
  /// --quiet: no progress line on a terminal.
  bool quiet = false;
  /// --orphans: the directory whose files the run never met are listed.
  std::optional<std::string> orphansDirectory;
  bool help = false;
  bool version = false;
  /// The documents to check, in the order given.
  std::vector<std::string> files;
};

/// Parses `args` (the program name not included) as getopt_long does:
/// options and FILEs may come in any order, "--" ends the options and "-"
/// is a FILE. A long option may be shortened to any beginning that only it
/// has (--fol for --follow), and its argument either follows '=' or is the
/// next word. Short options may share a word (-qh); one that takes an
/// argument takes the rest of the word (-oFILE, -qoFILE) or else the next
/// word (-qo FILE). Returns false with `error` set (a sentence without the
/// program's name) for an unknown or ambiguous option, a missing argument,
/// an argument given to an option that takes none, or an unknown --format.
bool ParseCommandLine(std::span<const std::string> args, CommandLine& commandLine,
                      std::string& error);

/// The text of --help, in UTF-8: every option with its meaning and the box
/// of the window that it stands for.
std::string UsageText();

}  // namespace zarvinek
