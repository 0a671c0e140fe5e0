// zarvinek-check: one check run on the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace zarvinek {

/// Exit statuses of zarvinek-check.
inline constexpr int kExitClean = 0;     // every document opened, no link broken
inline constexpr int kExitProblems = 1;  // a link is broken or a document could not be opened
inline constexpr int kExitTrouble = 2;   // usage error, nothing to check, output not written
// Beside the signal's number, when a run was interrupted (main then ends
// the process by the signal itself).
inline constexpr int kExitInterrupted = 128;

/// What zarvinek-check knows of the terminal that it writes to.
struct TerminalInfo {
  /// Standard error is a terminal: the progress line may be shown there.
  bool errIsTerminal = false;
  /// Standard output is a terminal too: the progress line is erased before
  /// anything is written there.
  bool outIsTerminal = false;
  /// The width of the terminal of standard error; 0 when unknown.
  int columns = 0;
  /// The regular file that standard output is written to (`> report.sarif`),
  /// by device and inode; it is the program's own, no orphan file.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> outFile;
  /// NO_COLOR is set (and not empty), and the value of TERM: what --color
  /// auto and the progress line go by.
  bool noColor = false;
  std::string term;
};

/// The regular file that standard output goes to, by its identity.
inline std::optional<FileIdentity> StandardOutputFile(const TerminalInfo& terminal) {
  if (!terminal.outFile)
    return std::nullopt;
  return FileIdentity{terminal.outFile->first, terminal.outFile->second};
}

/// Runs zarvinek-check with `args` (the program name not included): adds
/// each FILE as the window's Add file command does, makes one check run,
/// writes each result line as its bytes and a line feed to `out` (with
/// --orphans then an empty line, a heading and the orphan files; with
/// --stats then an empty line and the statistics in UTF-8), or the report
/// that --format asks for, and every message, in UTF-8 after
/// "zarvinek-check: ", to `err`, where a progress line is also kept when
/// `terminal` says that `err` is a terminal. Returns the exit status.
int RunCheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                    const TerminalInfo& terminal = {});

/// The same, with every question to the disk asked of `files`.
int RunCheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                    const TerminalInfo& terminal, FileSystem& files);

}  // namespace zarvinek
