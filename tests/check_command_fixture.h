// A fixture for tests of zarvinek-check: a temporary directory that is the
// working directory for the test (so the paths in result lines are those
// given), and the command run there with its two streams captured.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "tests/test_util.h"

namespace zarvinek::testing {

class CheckCommandFixture : public ::testing::Test {
 protected:
  using Args = std::vector<std::string>;

  CheckCommandFixture() : cwd_(dir.path()) {}

  /// Runs zarvinek-check with `args` (without the program's name) and
  /// returns its exit status; `out` and `err` then hold what it wrote.
  int Run(const Args& args) {
    out.str({});
    err.str({});
    return RunCheckCommand(args, out, err);
  }

  TempDir dir;
  std::ostringstream out;
  std::ostringstream err;

 private:
  ScopedWorkingDirectory cwd_;
};

}  // namespace zarvinek::testing
