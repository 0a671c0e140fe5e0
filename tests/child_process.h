// Runs a program as a child process and waits for it, for the tests and the
// benchmarks that need a whole process: its exit status, what it writes,
// its peak memory, its end under a lowered address-space limit. No
// GoogleTest here: the benchmarks use it too.
//
// The child never waits on the test: its standard input is /dev/null and
// both output streams are read while it runs. The test never waits on the
// child for ever: a child still running at its timeout is killed with its
// whole process group, and the result says so. Nor does a child outlive
// its caller: should ctest kill a test at its own timeout, the kernel ends
// the child that the test was waiting for.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zarvinek::testing {

/// What becomes of one output stream of the child.
enum class ChildOutput {
  kCapture,   // kept in ChildResult
  kDrop,      // to /dev/null
  kInherit,   // to the same stream as the caller's
  kTerminal,  // to a pseudo-terminal (isatty), what reaches it kept in ChildResult
};

struct ChildOptions {
  /// The program's path first (it is not looked up in PATH), then its
  /// arguments.
  std::vector<std::string> arguments;
  /// The working directory of the child; empty for the caller's.
  std::string workingDirectory;
  /// Variables taken out of the caller's environment for the child.
  std::vector<std::string> unsetEnvironment;
  /// "NAME=value" entries added to (or replacing those of) the child's
  /// environment, after the unset ones are gone. Unless one of these two
  /// lists names a locale variable (LANG, LANGUAGE, LC_...), the child
  /// runs with LC_ALL=C and none of the caller's locale variables.
  std::vector<std::string> setEnvironment;
  /// RLIMIT_AS for the child, in bytes; 0 for none.
  std::uint64_t addressSpaceLimit = 0;
  /// RLIMIT_NOFILE for the child (`ulimit -n`), in descriptors; 0 for the
  /// caller's.
  std::uint64_t openFileLimit = 0;
  ChildOutput out = ChildOutput::kCapture;
  ChildOutput err = ChildOutput::kCapture;
  /// How long the child may run before it is killed. Guards against a
  /// hang; it is no bound on speed.
  std::chrono::milliseconds timeout = std::chrono::seconds(60);
};

struct ChildResult {
  /// False when the child could not be started at all; `err` says why.
  bool started = false;
  /// True when the child ended by exit(); false when ended by a signal.
  bool exited = false;
  /// True when the child was killed because it outlived its timeout.
  bool timedOut = false;
  int status = -1;  // the exit status, or the signal that ended it
  std::string out;  // standard output, when captured
  std::string err;  // standard error, when captured
  std::int64_t peakResidentKb = 0;
  std::chrono::steady_clock::duration elapsed{};

  /// True when the child ran to its end and exited with `code`.
  bool ExitedWith(int code) const { return exited && status == code; }
  /// How the child ended, for a failure message: "exit status 2",
  /// "signal 11 (...)", "killed, still running after 30001 ms",
  /// "not started: ...".
  std::string Describe() const;
};

/// Starts `options.arguments`, waits for its end or its timeout and
/// returns how it went. Never throws for a child that fails; throws
/// std::invalid_argument for options without a program.
ChildResult RunChild(const ChildOptions& options);

}  // namespace zarvinek::testing
