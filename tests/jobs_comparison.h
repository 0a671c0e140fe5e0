// What the tests of --jobs share: a run of zarvinek-check with a given
// number of threads, compared with the run on one thread, and a run during
// which files change at a given result line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace zarvinek::testing {

struct JobsRun {
  int status;
  std::string out;
  std::string err;
  std::string resultFile;
};

/// zarvinek-check with `args` and `--jobs jobs -o result.txt` (no --jobs
/// when `jobs` is empty), run in `dir`, where it finds the result file of
/// an earlier run (a run that stops leaves it so).
JobsRun RunWithJobs(std::vector<std::string> args, const std::string& jobs, const TempDir& dir);

/// Runs `args` with --jobs 1, then 2, 3 and 8, and expects the same exit
/// status, output, messages and result file of each; gives the first.
JobsRun ExpectSameAsOneThread(const std::vector<std::string>& args, const TempDir& dir);

/// Runs `args` with the default jobs, its workers made to start after a
/// few, some and many documents (on a machine of three cores or more),
/// and expects the same as with --jobs 1.
void ExpectSameWhenWorkersStartMidway(const std::vector<std::string>& args, const TempDir& dir);

/// The exit status, the output and the messages of zarvinek-check with
/// `args`, in one text; `change` is made once the result line `line` has
/// been written, after a pause that lets the workers get ahead (nothing is
/// timed).
std::string RunChangingFilesAtLine(const std::vector<std::string>& args, const std::string& line,
                                   const std::function<void()>& change);

}  // namespace zarvinek::testing
