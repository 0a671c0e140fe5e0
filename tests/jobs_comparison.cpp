#include "tests/jobs_comparison.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "cli/check_command.h"
#include "engine/worker_start.h"
#include "tests/test_util.h"

namespace zarvinek::testing {

JobsRun RunWithJobs(std::vector<std::string> args, const std::string& jobs, const TempDir& dir) {
  args.insert(args.begin(), {"-o", "result.txt"});
  if (!jobs.empty())
    args.insert(args.begin(), {"--jobs", jobs});
  dir.Write("result.txt", "an earlier result\n");
  std::ostringstream out, err;
  JobsRun result;
  result.status = RunCheckCommand(args, out, err);
  result.out = out.str();
  result.err = err.str();
  result.resultFile = ReadFileBytes(dir.path() / "result.txt");
  return result;
}

JobsRun ExpectSameAsOneThread(const std::vector<std::string>& args, const TempDir& dir) {
  std::string shown;
  for (const std::string& arg : args)
    shown += arg + " ";
  JobsRun one = RunWithJobs(args, "1", dir);
  for (const char* jobs : {"2", "3", "8"}) {
    const JobsRun many = RunWithJobs(args, jobs, dir);
    EXPECT_EQ(many.status, one.status) << shown << "--jobs " << jobs;
    EXPECT_EQ(many.out, one.out) << shown << "--jobs " << jobs;
    EXPECT_EQ(many.err, one.err) << shown << "--jobs " << jobs;
    EXPECT_EQ(many.resultFile, one.resultFile) << shown << "--jobs " << jobs;
  }
  return one;
}

void ExpectSameWhenWorkersStartMidway(const std::vector<std::string>& args, const TempDir& dir) {
  std::string shown;
  for (const std::string& arg : args)
    shown += arg + " ";
  const JobsRun one = RunWithJobs(args, "1", dir);
  // The clock moves on by `step` each time the run looks at it, and four
  // cores are always idle: the first look comes after fewer documents the
  // longer the step.
  for (auto step : {std::chrono::milliseconds(1), std::chrono::milliseconds(9),
                    std::chrono::milliseconds(50)}) {
    auto ticks = std::make_shared<int>(0);
    SetWorkerStartSourcesForTesting(WorkerStart::Sources{
        [] { return std::optional<double>(4.0); },
        [ticks, step] { return WorkerStart::Clock::time_point() + ++*ticks * step; }, nullptr});
    const JobsRun midway = RunWithJobs(args, "", dir);
    SetWorkerStartSourcesForTesting(std::nullopt);
    EXPECT_EQ(midway.status, one.status) << shown << "step " << step.count();
    EXPECT_EQ(midway.out, one.out) << shown << "step " << step.count();
    EXPECT_EQ(midway.err, one.err) << shown << "step " << step.count();
    EXPECT_EQ(midway.resultFile, one.resultFile) << shown << "step " << step.count();
  }
}

std::string RunChangingFilesAtLine(const std::vector<std::string>& args, const std::string& line,
                                   const std::function<void()>& change) {
  WatchedOutput watched;
  watched.onLine = [&](const std::string& written) {
    if (written != line)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    change();
  };
  std::ostream watchedOut(&watched);
  std::ostringstream err;
  int status = RunCheckCommand(args, watchedOut, err);
  return std::to_string(status) + "\n" + watched.text + err.str();
}

}  // namespace zarvinek::testing
