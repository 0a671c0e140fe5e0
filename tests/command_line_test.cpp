/*
 * Feeds argument lists to ParseCommandLine and checks the CommandLine it fills or the error text
 * it gives. On the command line the options of the check are the same numbered boxes that the
 * window has, so most options are checked through the set of boxes they switch on.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvinek {
namespace {

using Args = std::vector<std::string>;

// A depth limit means nothing unless links are followed, so --depth checks box 100 along with 101.
// The shorthand --show-all stands for the four kinds of link, 108 to 111, and leaves out the
// depth, 107.
TEST(CommandLineTest, OptionsCheckTheirBoxes) {
  struct Case {
    Args args;
    std::set<int> boxes;
  } cases[] = {
      {{"--follow"}, {100}},
      {{"--depth", "3"}, {100, 101}},
      {{"--directory-file", "d/index.htm"}, {102}},
      {{"--root-links"}, {103}},
      {{"--case-sensitive"}, {104}},
      {{"--stats"}, {105}},
      {{"--list-files"}, {106}},
      {{"--show-depth"}, {107}},
      {{"--show-unchecked"}, {108}},
      {{"--show-ok"}, {109}},
      {{"--show-already"}, {110}},
      {{"--show-same"}, {111}},
      {{"--show-all"}, {108, 109, 110, 111}},
      {{"--yes", "-o", "out.txt"}, {}},
  };
  for (const Case& c : cases) {
    // New for each case, so that no box or file of the case before is left in it.
    CommandLine commandLine;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(c.args, commandLine, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(commandLine.checkedBoxes, c.boxes) << c.args[0];
  }
}

// An option that needs an argument takes the next one even if it starts with a dash, as in --depth
// -1. Files may stand between options; after -- everything is a file, and a single dash is a file
// name too.
TEST(CommandLineTest, ArgumentsAndFiles) {
  struct Case {
    Args args;
    std::string depthText;
    std::string directoryFile;
    // Unset when the option is not given, which differs from the empty name that --output= gives.
    std::optional<std::string> output;
    std::vector<std::string> files;
  } cases[] = {
      {{"--depth=2", "a.htm"}, "2", "", {}, {"a.htm"}},
      {{"--depth", "-1", "a.htm"}, "-1", "", {}, {"a.htm"}},
      {{"--directory-file=d/i.htm"}, "", "d/i.htm", {}, {}},
      {{"-o", "out.txt", "a.htm"}, "", "", "out.txt", {"a.htm"}},
      {{"-oout.txt"}, "", "", "out.txt", {}},
      {{"--output=", "a.htm"}, "", "", "", {"a.htm"}},
      {{"a.htm", "--follow", "b.htm"}, "", "", {}, {"a.htm", "b.htm"}},
      {{"a.htm", "--", "--follow", "-o"}, "", "", {}, {"a.htm", "--follow", "-o"}},
      {{"-"}, "", "", {}, {"-"}},
  };
  for (const Case& c : cases) {
    CommandLine commandLine;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(c.args, commandLine, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(commandLine.depthText, c.depthText) << c.args[0];
    EXPECT_EQ(commandLine.directoryFilePath, c.directoryFile) << c.args[0];
    EXPECT_EQ(commandLine.outputPath, c.output) << c.args[0];
    EXPECT_EQ(commandLine.files, c.files) << c.args[0];
  }
}

// When --format is repeated, the last one counts. The directory for --orphans is kept as typed,
// with its leading dot and trailing slash.
TEST(CommandLineTest, ReportOptions) {
  struct Case {
    Args args;
    ReportFormat format;
    std::optional<std::string> orphans;
    bool quiet;
  } cases[] = {
      {{"a.htm"}, ReportFormat::kText, {}, false},
      {{"--format", "json"}, ReportFormat::kJson, {}, false},
      {{"--format=sarif", "--format=text"}, ReportFormat::kText, {}, false},
      {{"--format=sarif", "--orphans", "site"}, ReportFormat::kSarif, "site", false},
      {{"--orphans=./site/", "-q"}, ReportFormat::kText, "./site/", true},
      {{"--quiet"}, ReportFormat::kText, {}, true},
  };
  for (const Case& c : cases) {
    CommandLine commandLine;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(c.args, commandLine, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(commandLine.format, c.format) << c.args[0];
    EXPECT_EQ(commandLine.orphansDirectory, c.orphans) << c.args[0];
    EXPECT_EQ(commandLine.quiet, c.quiet) << c.args[0];
  }
}

// Options must be written out in full and short ones cannot be joined, so --fol and -hv are
// unknown. An unknown option is named without its value, and format names are case-sensitive.
TEST(CommandLineTest, Refusals) {
  struct Case {
    Args args;
    std::string error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hv"}, "unknown option '-hv'"},
      {{"--fol"}, "unknown option '--fol'"},
      {{"a.htm", "--depth"}, "option '--depth' needs an argument: TEXT"},
      {{"-o"}, "option '-o' needs an argument: FILE"},
      {{"--directory-file"}, "option '--directory-file' needs an argument: PATH"},
      {{"--stats=yes"}, "option '--stats' takes no argument"},
      {{"--format", "JSON"}, "unknown format 'JSON': use text, json or sarif"},
      {{"--format="}, "unknown format '': use text, json or sarif"},
      {{"--orphans"}, "option '--orphans' needs an argument: DIR"},
  };
  for (const Case& c : cases) {
    CommandLine commandLine;
    std::string error;
    // A case that is wrongly accepted does not stop the test, so its error text and the remaining
    // cases are still compared.
    EXPECT_FALSE(ParseCommandLine(c.args, commandLine, error)) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace zarvinek
