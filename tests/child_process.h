// Runs zarvinek-check as a child process, for what only a whole process
// shows: its peak memory, its exit under a lowered address-space limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvinek::testing {

struct ChildResult {
  bool exited = false;  // false: ended by a signal
  int status = -1;      // the exit status, or the signal
  std::string out;      // standard output, unless it went to /dev/null
  std::string err;      // standard error
  std::int64_t peakResidentKb = 0;
};

struct ChildOptions {
  std::string workingDirectory;
  /// RLIMIT_AS for the child, in bytes; 0 for none.
  std::uint64_t addressSpaceLimit = 0;
  /// Standard output to /dev/null instead of being kept.
  bool dropOutput = false;
};

/// Runs the zarvinek-check of this build with `args` and waits for it.
ChildResult RunCheckProgram(const std::vector<std::string>& args, const ChildOptions& options);

}  // namespace zarvinek::testing
