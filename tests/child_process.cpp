/*
 * Starts the built program in a forked child, waits for it and gathers its exit status, output and
 * peak memory. The parent prepares paths and arguments before the fork; the child redirects its
 * output, applies the options and turns into the program. The output is read back from the files
 * after the child has ended.
 */
#include "tests/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "tests/test_util.h"

namespace zarvinek::testing {

ChildResult RunCheckProgram(const std::vector<std::string>& args, const ChildOptions& options) {
  // The child's output goes to files, so that neither side can block on a
  // full pipe.
  TempDir streams;
  const std::string outPath = streams.Path("out");
  const std::string errPath = streams.Path("err");
  std::vector<char*> argv;
  std::string program = ZARVINEK_CHECK_PROGRAM;
  argv.push_back(program.data());
  // The function execv wants writable pointers, which const arguments cannot give. The copies must
  // stay unchanged while argv points into them.
  std::vector<std::string> copies = args;
  for (std::string& arg : copies)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    int out = ::open(options.dropOutput ? "/dev/null" : outPath.c_str(),
                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Status 126 marks a failed preparation and 127 a program that could not be started, as shells
    // do.
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
      ::_exit(126);
    // Comes after the files are opened, so the change of directory cannot affect their paths.
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
      ::_exit(126);
    // The limit outlasts execv and so holds for the program itself.
    if (options.addressSpaceLimit != 0) {
      rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0)
        ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  // Unlike waitpid, wait4 also gives the resource usage of this one child.
  while (::wait4(pid, &status, 0, &usage) < 0) {
  }
  ChildResult result;
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  // Linux counts this in kilobytes.
  result.peakResidentKb = usage.ru_maxrss;
  if (!options.dropOutput)
    result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  return result;
}

}  // namespace zarvinek::testing
