/*
 * Drives RunChild with real programs, mostly short /bin/sh scripts, and compares the returned
 * ChildResult with what each script must produce. A test fills ChildOptions, starts the child
 * through Shell or directly, and gets the result back only once the child has ended or could not
 * be started. The environment tests also change this process's own variables, which RunChild reads
 * during the call, so they must be set before it and put back afterwards.
 */
#include "tests/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace zarvinek::testing {
namespace {

// Takes the options by value and replaces their arguments, so a caller sets everything but the
// program. The shell needs its full path because RunChild does not search PATH.
ChildResult Shell(const std::string& script, ChildOptions options = {}) {
  options.arguments = {"/bin/sh", "-c", script};
  return RunChild(options);
}

TEST(ChildProcessTest, ReportsHowTheChildEnded) {
  // For a signal, status holds the signal number instead of an exit code: the shell sends SEGV to
  // itself through $$, which gives exited false and status 11.
  struct Case {
    const char* script;
    bool exited;
    int status;
    const char* described;
  } cases[] = {
      {"exit 0", true, 0, "exit status 0"},
      {"exit 3", true, 3, "exit status 3"},
      {"kill -SEGV $$", false, 11, "signal 11 (Segmentation fault)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ChildResult result = Shell(c.script);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exited, c.exited);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.Describe(), c.described);
  }
}

TEST(ChildProcessTest, KeepsBothStreamsApartAndWhole) {
  // More than a pipe holds on each stream, written in turns: a runner that
  // read one stream to its end before the other would wait for ever.
  ChildResult result = Shell(
      "i=0; while [ $i -lt 2000 ]; do echo out-line-$i-..........................; "
      "echo err-line-$i-.......................... >&2; i=$((i+1)); done");
  // Each stream carries roughly 80 KB (2000 lines of about 40 bytes), above the usual 64 KiB
  // capacity of a Linux pipe.
  ASSERT_TRUE(result.ExitedWith(0)) << result.Describe();
  std::string out, err;
  for (int i = 0; i < 2000; ++i) {
    out += "out-line-" + std::to_string(i) + "-..........................\n";
    err += "err-line-" + std::to_string(i) + "-..........................\n";
  }
  EXPECT_EQ(result.out, out);
  EXPECT_EQ(result.err, err);
}

TEST(ChildProcessTest, DroppedStreamsAreNotKept) {
  ChildOptions options;
  options.out = ChildOutput::kDrop;
  options.err = ChildOutput::kDrop;
  ChildResult result = Shell("echo out; echo err >&2", options);
  ASSERT_TRUE(result.ExitedWith(0)) << result.Describe();
  // Both strings stay empty because a dropped stream has no pipe to read, while the writes to
  // /dev/null still succeed and the script exits with 0.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST(ChildProcessTest, StandardInputIsEmpty) {
  // A child that reads its input must not wait on the test's terminal.
  ChildResult result = Shell("cat; echo end");
  ASSERT_TRUE(result.ExitedWith(0)) << result.Describe();
  EXPECT_EQ(result.out, "end\n");
}

TEST(ChildProcessTest, EnvironmentLosesAndGainsVariables) {
  ::setenv("ZARVINEK_CHILD_KEPT", "kept", 1);
  ::setenv("ZARVINEK_CHILD_GONE", "gone", 1);
  ::setenv("ZARVINEK_CHILD_CHANGED", "before", 1);
  ChildOptions options;
  options.unsetEnvironment = {"ZARVINEK_CHILD_GONE"};
  // The name ends at the first equals sign, so ZARVINEK_CHILD_NEW gets the value a=b.
  options.setEnvironment = {"ZARVINEK_CHILD_CHANGED=after", "ZARVINEK_CHILD_NEW=a=b"};
  ChildResult result = Shell(
      "echo \"${ZARVINEK_CHILD_KEPT}|${ZARVINEK_CHILD_GONE-unset}|${ZARVINEK_CHILD_CHANGED}|"
      "${ZARVINEK_CHILD_NEW}\"",
      options);
  ::unsetenv("ZARVINEK_CHILD_KEPT");
  ::unsetenv("ZARVINEK_CHILD_GONE");
  ::unsetenv("ZARVINEK_CHILD_CHANGED");
  // Checked only after the variables are removed, since a failed ASSERT leaves the test at once.
  ASSERT_TRUE(result.ExitedWith(0)) << result.Describe();
  EXPECT_EQ(result.out, "kept|unset|after|a=b\n");
}

// A developer's Czech desktop must not change what a child says, unless
// the test asks for a locale itself.
TEST(ChildProcessTest, TheCallersLocaleIsLeftOutUnlessTheTestSetsOne) {
  const char* saved = std::getenv("LANG");
  // Copied because the setenv below may invalidate the pointer from getenv; afterwards saved only
  // tells whether LANG was set at all.
  const std::string before = saved != nullptr ? saved : "";
  ::setenv("LANG", "cs_CZ.UTF-8", 1);
  ::setenv("LC_MESSAGES", "cs_CZ.UTF-8", 1);
  struct Case {
    std::vector<std::string> unset;
    std::vector<std::string> set;
    std::string shown;
  };
  // With both lists empty, LC_ALL=C replaces the caller's locale. One locale name in either list
  // turns that off for all of them: setting LANG lets the caller's LC_MESSAGES through, and
  // unsetting LC_MESSAGES lets its LANG through.
  const std::vector<Case> cases = {
      {{}, {}, "C|unset|unset\n"},
      {{}, {"LANG=de_DE.UTF-8"}, "unset|de_DE.UTF-8|cs_CZ.UTF-8\n"},
      {{"LC_MESSAGES"}, {}, "unset|cs_CZ.UTF-8|unset\n"},
  };
  for (const Case& c : cases) {
    ChildOptions options;
    options.unsetEnvironment = c.unset;
    options.setEnvironment = c.set;
    ChildResult result =
        Shell("echo \"${LC_ALL-unset}|${LANG-unset}|${LC_MESSAGES-unset}\"", options);
    // EXPECT rather than ASSERT, so that a mismatch still reaches the restoring code below.
    EXPECT_EQ(result.out, c.shown) << (c.set.empty() ? "" : c.set.front());
  }
  ::unsetenv("LC_MESSAGES");
  if (saved != nullptr)
    ::setenv("LANG", before.c_str(), 1);
  else
    ::unsetenv("LANG");
}

TEST(ChildProcessTest, RunsInTheWorkingDirectoryGiven) {
  TempDir dir;
  dir.Write("here.txt", "found\n");
  ChildOptions options;
  options.workingDirectory = dir.path().string();
  ChildResult result = Shell("cat here.txt", options);
  ASSERT_TRUE(result.ExitedWith(0)) << result.Describe() << result.err;
  EXPECT_EQ(result.out, "found\n");
}

TEST(ChildProcessTest, AddressSpaceLimitReachesTheChild) {
  ChildOptions options;
  options.addressSpaceLimit = 64u << 20;
  ChildResult result = Shell("ulimit -v", options);
  ASSERT_TRUE(result.ExitedWith(0)) << result.Describe();
  // The limit is set in bytes but ulimit -v prints KiB: 64 << 20 bytes is 65536 KiB, or 64 << 10.
  EXPECT_EQ(result.out, std::to_string(64 << 10) + "\n");
}

TEST(ChildProcessTest, ChildThatOutlivesItsTimeoutIsKilledWithWhatItStarted) {
  // The shell's own child holds the streams open, too: it must go with it,
  // before it writes its file a second later.
  TempDir dir;
  ChildOptions options;
  options.workingDirectory = dir.path().string();
  options.timeout = std::chrono::milliseconds(200);
  ChildResult result = Shell("echo started; (sleep 1; echo late >late.txt) & sleep 600", options);
  // RunChild keeps reading until the streams close, for up to five seconds after the kill. A
  // surviving subshell would therefore have had time to write the file before this check.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("late.txt")));
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  EXPECT_FALSE(result.exited);
  // SIGKILL is signal 9.
  EXPECT_EQ(result.status, 9);
  EXPECT_EQ(result.out, "started\n");
  EXPECT_TRUE(result.Describe().starts_with("killed, still running after ")) << result.Describe();
}

TEST(ChildProcessTest, ProgramThatCannotRunIsNotStarted) {
  TempDir dir;
  const std::string notExecutable = dir.Write("plain.txt", "text");
  // The first two cases fail in execve, the third earlier in chdir; both errors reach the caller
  // through the same report pipe.
  struct Case {
    std::string program;
    std::string workingDirectory;
    const char* reason;
  } cases[] = {
      {dir.Path("missing"), "", "No such file or directory"},
      {notExecutable, "", "Permission denied"},
      {"/bin/true", dir.Path("missing"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " in " + c.workingDirectory);
    ChildOptions options;
    options.arguments = {c.program};
    options.workingDirectory = c.workingDirectory;
    ChildResult result = RunChild(options);
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.exited);
    // Searched for as a part, because the message begins with "cannot run" and the program's path.
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_TRUE(result.Describe().starts_with("not started: ")) << result.Describe();
  }
  EXPECT_THROW(RunChild({}), std::invalid_argument);
}

}  // namespace
}  // namespace zarvinek::testing
